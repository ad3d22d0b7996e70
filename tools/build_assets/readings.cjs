// Reads texts in context with the pinned converters: pinyin-pro for Mandarin, to-jyutping
// for Cantonese. Input on stdin: one JSON array [simplified, traditional] per line (the
// same text in both scripts). Output on stdout: one JSON object {"p": [...], "j": [...]}
// per input line, one reading per code point of the text, "" where there is none.
//
//   node readings.cjs PINYIN_PRO_DIR TO_JYUTPING_DIR
'use strict';
const path = require('path');
const readline = require('readline');

const [pinyinDir, jyutpingDir] = process.argv.slice(2);
if (!pinyinDir || !jyutpingDir) {
    process.stderr.write('usage: node readings.cjs PINYIN_PRO_DIR TO_JYUTPING_DIR\n');
    process.exit(2);
}
const { pinyin } = require(path.resolve(pinyinDir, 'dist/index.js'));
const toJyutping = require(path.resolve(jyutpingDir, 'dist/index.cjs'));

function codePoints(text) {
    return Array.from(text);
}

function mandarin(text) {
    // Tone sandhi off: verse is annotated with each syllable's own tone (一 yī, 不 bù).
    const all = pinyin(text, { type: 'all', toneType: 'symbol', toneSandhi: false });
    const out = [];
    for (const item of all) {
        const n = codePoints(item.origin).length;
        out.push(item.isZh ? item.pinyin : '');
        for (let i = 1; i < n; ++i) out.push('');
    }
    return out;
}

function cantonese(text) {
    const out = [];
    for (const [origin, reading] of toJyutping.getJyutpingList(text)) {
        const n = codePoints(origin).length;
        // A word the dictionary knows comes back as one entry with spaced syllables.
        const syllables = reading ? reading.split(' ') : [];
        for (let i = 0; i < n; ++i) out.push(syllables.length === n ? syllables[i] : '');
    }
    return out;
}

const rl = readline.createInterface({ input: process.stdin, terminal: false });
const lines = [];
rl.on('line', (line) => lines.push(line));
rl.on('close', () => {
    const out = [];
    for (const line of lines) {
        const [sc, tc] = JSON.parse(line);
        const p = mandarin(sc);
        const useTc = typeof tc === 'string' && codePoints(tc).length === codePoints(sc).length;
        const j = cantonese(useTc ? tc : sc);
        out.push(JSON.stringify({ p, j }));
    }
    process.stdout.write(out.join('\n') + (out.length ? '\n' : ''));
});
