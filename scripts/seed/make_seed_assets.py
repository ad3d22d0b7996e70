#!/usr/bin/env python3
"""Writes the small built-in seed assets: assets/data/poems_corpus.json and
assets/data/char_lexicon.json.

The poems below are written once in Simplified Chinese; the Taiwan and Hong Kong variants
come from OpenCC (s2tw, s2hk). Readings and Cangjie codes come from Debian's Unihan data
(package unicode-data): kMandarin (first reading), kCantonese (first reading), kCangjie and
kDefinition; bopomofo is converted from the pinyin, the quick code is the first and last
letter of the Cangjie code. Output is deterministic.

Usage: scripts/seed/make_seed_assets.py [REPO_ROOT]
"""
import bz2
import json
import subprocess
import sys
import unicodedata
from pathlib import Path

UNIHAN = Path("/usr/share/unicode")

POEMS = [
    dict(id="p0001", slug="jing-ye-si", title="静夜思", author="李白", era="唐五代",
         form="唐诗", theme="思乡怀远", emotion="思乡惆怅", source="唐诗三百首",
         imagery=["明月", "霜", "故乡"],
         lines=["床前明月光，", "疑是地上霜。", "举头望明月，", "低头思故乡。"],
         translations={
             "en": "Before my bed the moonlight gleams, as if the ground were white with frost. "
                   "I raise my head to gaze at the bright moon; I lower it and think of home.",
             "zh-CN": "明亮的月光洒在床前，好像地上泛起了一层白霜。我抬起头来望着天上的明月，"
                      "又低下头来，思念起远方的故乡。",
         },
         appreciation={
             "en": "Twenty plain words hold a whole night of homesickness: the mistaken frost, "
                   "the raised and lowered head, and the moon shared by the traveller and home.",
             "zh-CN": "全诗二十字，语言平白如话。由疑霜到望月，再到低头思乡，动作层层递进，"
                      "把客中月夜的思乡之情写得含蓄而深远。",
         }),
    dict(id="p0002", slug="chun-xiao", title="春晓", author="孟浩然", era="唐五代",
         form="唐诗", theme="山水田园", emotion="明快喜悦", source="唐诗三百首",
         imagery=["春", "啼鸟", "风雨", "落花"],
         lines=["春眠不觉晓，", "处处闻啼鸟。", "夜来风雨声，", "花落知多少。"],
         translations={
             "en": "Sleeping in spring, I miss the dawn; everywhere I hear the birds. "
                   "Last night came the sound of wind and rain — how many blossoms have fallen?",
             "zh-CN": "春日里贪睡，不知不觉天已破晓，到处都能听到小鸟的啼叫。"
                      "回想昨夜一阵阵风雨声，不知吹落了多少花朵。",
         }),
    dict(id="p0003", slug="deng-guan-que-lou", title="登鹳雀楼", author="王之涣", era="唐五代",
         form="唐诗", theme="山水田园", emotion="哲理励志", source="唐诗三百首",
         imagery=["白日", "黄河", "高楼"],
         lines=["白日依山尽，", "黄河入海流。", "欲穷千里目，", "更上一层楼。"],
         translations={
             "en": "The white sun sinks behind the hills; the Yellow River flows into the sea. "
                   "To see a thousand miles farther, climb one storey higher.",
             "zh-CN": "夕阳依傍着西山慢慢落下，滔滔黄河朝着大海奔流。"
                      "若想把千里风光看尽，就要再登上一层高楼。",
         },
         appreciation={
             "en": "Two lines of vast landscape are followed by two of reasoning, so that the "
                   "climb of a tower becomes a saying about reaching further.",
             "zh-CN": "前两句写登楼所见，气象雄浑；后两句即景说理，"
                      "寓含只有站得更高才能看得更远的道理。",
         }),
    dict(id="p0004", slug="xiang-si", title="相思", author="王维", era="唐五代",
         form="唐诗", theme="爱情闺怨", emotion="婉约柔情", source="唐诗三百首",
         imagery=["红豆"],
         lines=["红豆生南国，", "春来发几枝。", "愿君多采撷，", "此物最相思。"],
         translations={
             "en": "Red beans grow in the southern land; in spring, how many sprigs come out? "
                   "I hope you will gather many — they speak most of longing.",
             "zh-CN": "红豆生长在南方，春天来了又长出多少新枝？希望你多多采摘，"
                      "这东西最能寄托相思之情。",
         }),
    dict(id="p0005", slug="jiang-xue", title="江雪", author="柳宗元", era="唐五代",
         form="唐诗", theme="山水田园", emotion="闲适淡泊", source="唐诗三百首",
         imagery=["千山", "孤舟", "寒江", "雪"],
         lines=["千山鸟飞绝，", "万径人踪灭。", "孤舟蓑笠翁，", "独钓寒江雪。"],
         translations={
             "en": "Over a thousand hills no bird flies; on ten thousand paths no footprint shows. "
                   "In a lone boat an old man in straw cape and hat fishes alone in the snow on "
                   "the cold river.",
             "zh-CN": "群山之中飞鸟绝迹，条条小路上不见人影。只有一只孤舟上，"
                      "坐着一位披蓑戴笠的老渔翁，独自在寒冷的江上冒雪垂钓。",
         }),
    dict(id="p0006", slug="deng-gao", title="登高", author="杜甫", era="唐五代",
         form="唐诗", theme="思乡怀远", emotion="思乡惆怅", source="唐诗三百首",
         imagery=["猿", "落木", "长江"],
         lines=["风急天高猿啸哀，", "渚清沙白鸟飞回。", "无边落木萧萧下，", "不尽长江滚滚来。",
                "万里悲秋常作客，", "百年多病独登台。", "艰难苦恨繁霜鬓，", "潦倒新停浊酒杯。"]),
    dict(id="p0007", slug="wang-lu-shan-pu-bu", title="望庐山瀑布", author="李白", era="唐五代",
         form="唐诗", theme="山水田园", emotion="豪放壮阔", source="全唐诗",
         imagery=["香炉峰", "瀑布", "银河"],
         lines=["日照香炉生紫烟，", "遥看瀑布挂前川。", "飞流直下三千尺，", "疑是银河落九天。"]),
    dict(id="p0008", slug="feng-qiao-ye-bo", title="枫桥夜泊", author="张继", era="唐五代",
         form="唐诗", theme="思乡怀远", emotion="思乡惆怅", source="唐诗三百首",
         imagery=["月落", "江枫", "渔火", "钟声"],
         lines=["月落乌啼霜满天，", "江枫渔火对愁眠。", "姑苏城外寒山寺，", "夜半钟声到客船。"]),
    dict(id="p0009", slug="jiu-yue-jiu-ri-yi-shan-dong-xiong-di", title="九月九日忆山东兄弟",
         author="王维", era="唐五代", form="唐诗", theme="节令时序", emotion="思乡惆怅",
         source="唐诗三百首", imagery=["茱萸"],
         lines=["独在异乡为异客，", "每逢佳节倍思亲。", "遥知兄弟登高处，", "遍插茱萸少一人。"]),
    dict(id="p0010", slug="shui-diao-ge-tou-ming-yue-ji-shi-you", title="水调歌头·明月几时有",
         author="苏轼", era="宋金", form="宋词", theme="节令时序", emotion="豪放旷达",
         source="宋词三百首", imagery=["明月", "琼楼玉宇", "婵娟"],
         lines=["明月几时有？", "把酒问青天。", "不知天上宫阙，", "今夕是何年。",
                "我欲乘风归去，", "又恐琼楼玉宇，", "高处不胜寒。", "起舞弄清影，",
                "何似在人间。", "转朱阁，", "低绮户，", "照无眠。", "不应有恨，",
                "何事长向别时圆？", "人有悲欢离合，", "月有阴晴圆缺，", "此事古难全。",
                "但愿人长久，", "千里共婵娟。"],
         translations={
             "en": "When did the bright moon first appear? Cup in hand I ask the blue sky. "
                   "People know joy and sorrow, parting and meeting; the moon is dim or bright, "
                   "full or waning — this has never been whole. I only wish us long lives, "
                   "to share the moon's beauty a thousand miles apart.",
         }),
    dict(id="p0011", slug="ru-meng-ling-zuo-ye-yu-shu-feng-zhou", title="如梦令·昨夜雨疏风骤",
         author="李清照", era="宋金", form="宋词", theme="咏物抒怀", emotion="婉约柔情",
         source="全宋词", imagery=["海棠", "风雨"],
         lines=["昨夜雨疏风骤，", "浓睡不消残酒。", "试问卷帘人，", "却道海棠依旧。",
                "知否，", "知否？", "应是绿肥红瘦。"]),
    dict(id="p0012", slug="yu-mei-ren-chun-hua-qiu-yue-he-shi-liao", title="虞美人·春花秋月何时了",
         author="李煜", era="唐五代", form="宋词", theme="咏史抒怀", emotion="思乡惆怅",
         source="南唐二主词", imagery=["春花秋月", "东风", "春水"],
         lines=["春花秋月何时了？", "往事知多少。", "小楼昨夜又东风，", "故国不堪回首月明中。",
                "雕栏玉砌应犹在，", "只是朱颜改。", "问君能有几多愁？", "恰似一江春水向东流。"]),
    dict(id="p0013", slug="guan-ju", title="关雎", author="佚名", era="夏商周",
         form="诗经", theme="爱情闺怨", emotion="婉约柔情", source="诗经·国风",
         imagery=["雎鸠", "荇菜"],
         lines=["关关雎鸠，在河之洲。", "窈窕淑女，君子好逑。",
                "参差荇菜，左右流之。", "窈窕淑女，寤寐求之。",
                "求之不得，寤寐思服。", "悠哉悠哉，辗转反侧。",
                "参差荇菜，左右采之。", "窈窕淑女，琴瑟友之。",
                "参差荇菜，左右芼之。", "窈窕淑女，钟鼓乐之。"]),
    dict(id="p0014", slug="duan-ge-xing", title="短歌行", author="曹操", era="秦汉",
         form="乐府", theme="咏史抒怀", emotion="豪放壮阔", source="曹操诗集",
         imagery=["朝露", "鹿鸣", "明月", "乌鹊"],
         lines=["对酒当歌，人生几何！", "譬如朝露，去日苦多。",
                "慨当以慷，忧思难忘。", "何以解忧？唯有杜康。",
                "青青子衿，悠悠我心。", "但为君故，沉吟至今。",
                "呦呦鹿鸣，食野之苹。", "我有嘉宾，鼓瑟吹笙。",
                "明明如月，何时可掇？", "忧从中来，不可断绝。",
                "越陌度阡，枉用相存。", "契阔谈宴，心念旧恩。",
                "月明星稀，乌鹊南飞。", "绕树三匝，何枝可依？",
                "山不厌高，海不厌深。", "周公吐哺，天下归心。"]),
]

# Where Unihan's first reading is not the one these poems use (长江, 参差, 朝露, 何时了) or
# belongs to the character's own older sense rather than the one it simplifies (几 for 幾).
READING_OVERRIDES = {"长": ("cháng", "coeng4"), "長": ("cháng", "coeng4"),
                     "参": ("cēn", "cam1"), "參": ("cēn", "cam1"), "差": ("cī", "ci1"),
                     "朝": ("zhāo", "ziu1"), "了": ("liǎo", "liu5"), "似": ("sì", "ci5"),
                     "几": ("jǐ", "gei2")}

# OpenCC keeps 卷 where the Traditional text writes 捲 (to roll up a curtain).
VARIANT_FIXES = {"卷簾": "捲簾"}

# Traditional era names (the era values themselves are Simplified).
ERA_TC = {"夏商周": "夏商周", "秦汉": "秦漢", "魏晋南北朝": "魏晉南北朝", "唐五代": "唐五代",
          "宋金": "宋金", "元": "元", "明": "明", "清": "清", "近现代": "近現代"}


def opencc(texts, config):
    """Converts many texts in one OpenCC run, one text per line."""
    joined = "\n".join(texts) + "\n"
    out = subprocess.run(["opencc", "-c", config], input=joined.encode(), check=True,
                         capture_output=True).stdout.decode()
    result = out.split("\n")[: len(texts)]
    assert len(result) == len(texts)
    return result


def read_unihan(name, fields):
    data = {}
    with bz2.open(UNIHAN / name, "rt", encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            code, field, value = line.rstrip("\n").split("\t", 2)
            if field in fields:
                data.setdefault(chr(int(code[2:], 16)), {})[field] = value
    return data


TONE_MARKS = {"\u0304": 1, "\u0301": 2, "\u030c": 3, "\u0300": 4}
INITIALS = [("zh", "ㄓ"), ("ch", "ㄔ"), ("sh", "ㄕ"), ("b", "ㄅ"), ("p", "ㄆ"), ("m", "ㄇ"),
            ("f", "ㄈ"), ("d", "ㄉ"), ("t", "ㄊ"), ("n", "ㄋ"), ("l", "ㄌ"), ("g", "ㄍ"),
            ("k", "ㄎ"), ("h", "ㄏ"), ("j", "ㄐ"), ("q", "ㄑ"), ("x", "ㄒ"), ("r", "ㄖ"),
            ("z", "ㄗ"), ("c", "ㄘ"), ("s", "ㄙ")]
FINALS = {"a": "ㄚ", "o": "ㄛ", "e": "ㄜ", "ê": "ㄝ", "ai": "ㄞ", "ei": "ㄟ", "ao": "ㄠ",
          "ou": "ㄡ", "an": "ㄢ", "en": "ㄣ", "ang": "ㄤ", "eng": "ㄥ", "er": "ㄦ", "ong": "ㄨㄥ",
          "i": "ㄧ", "ia": "ㄧㄚ", "ie": "ㄧㄝ", "io": "ㄧㄛ", "iao": "ㄧㄠ", "iou": "ㄧㄡ",
          "ian": "ㄧㄢ", "in": "ㄧㄣ", "iang": "ㄧㄤ", "ing": "ㄧㄥ", "iong": "ㄩㄥ",
          "u": "ㄨ", "ua": "ㄨㄚ", "uo": "ㄨㄛ", "uai": "ㄨㄞ", "uei": "ㄨㄟ", "uan": "ㄨㄢ",
          "uen": "ㄨㄣ", "uang": "ㄨㄤ", "ueng": "ㄨㄥ",
          "ü": "ㄩ", "üe": "ㄩㄝ", "üan": "ㄩㄢ", "ün": "ㄩㄣ"}
Y_W = {"yi": "i", "ya": "ia", "ye": "ie", "yo": "io", "yao": "iao", "you": "iou", "yan": "ian",
       "yin": "in", "yang": "iang", "ying": "ing", "yong": "iong", "yu": "ü", "yue": "üe",
       "yuan": "üan", "yun": "ün", "wu": "u", "wa": "ua", "wo": "uo", "wai": "uai",
       "wei": "uei", "wan": "uan", "wen": "uen", "wang": "uang", "weng": "ueng"}
TONE_SIGNS = {1: "", 2: "ˊ", 3: "ˇ", 4: "ˋ", 5: "˙"}


def pinyin_to_bopomofo(pinyin):
    """One pinyin syllable with tone marks -> bopomofo with its tone sign."""
    decomposed = unicodedata.normalize("NFD", pinyin.lower())
    tone = 5
    plain = ""
    for ch in decomposed:
        if ch in TONE_MARKS:
            tone = TONE_MARKS[ch]
        else:
            plain += ch
    plain = unicodedata.normalize("NFC", plain).replace("v", "ü")
    initial, initial_sign = "", ""
    if plain in Y_W:
        rest = Y_W[plain]
    else:
        for name, sign in INITIALS:
            if plain.startswith(name):
                initial, initial_sign = name, sign
                break
        rest = plain[len(initial):]
        if initial in ("zh", "ch", "sh", "r", "z", "c", "s") and rest == "i":
            rest = ""  # zhi, chi, shi, ri, zi, ci, si: the initial alone
        if initial in ("j", "q", "x") and rest.startswith("u"):
            rest = "ü" + rest[1:]
        rest = {"iu": "iou", "ui": "uei", "un": "uen"}.get(rest, rest)
    if rest and rest not in FINALS:
        raise ValueError(f"cannot convert pinyin {pinyin!r}")
    body = initial_sign + FINALS.get(rest, "")
    if not body:
        raise ValueError(f"cannot convert pinyin {pinyin!r}")
    return "˙" + body if tone == 5 else body + TONE_SIGNS[tone]


def is_han(ch):
    return unicodedata.name(ch, "").startswith("CJK UNIFIED IDEOGRAPH") or \
        unicodedata.name(ch, "").startswith("CJK COMPATIBILITY IDEOGRAPH")


def main():
    root = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parents[2]

    texts = []
    for p in POEMS:
        texts += [p["title"], p["author"]] + p["lines"]
    def fix(converted):
        for wrong, right in VARIANT_FIXES.items():
            converted = [t.replace(wrong, right) for t in converted]
        return converted

    tw = iter(fix(opencc(texts, "s2tw.json")))
    hk = iter(fix(opencc(texts, "s2hk.json")))

    corpus = []
    for p in POEMS:
        title_tw, author_tw = next(tw), next(tw)
        title_hk, _ = next(hk), next(hk)
        lines_tw = [next(tw) for _ in p["lines"]]
        lines_hk = [next(hk) for _ in p["lines"]]
        poem = {
            "id": p["id"], "slug": p["slug"],
            "titleSc": p["title"], "titleTw": title_tw, "titleHk": title_hk,
            "authorSc": p["author"], "authorTc": author_tw,
            "dynastySc": p["era"], "dynastyTc": ERA_TC[p["era"]],
            "form": p["form"], "theme": p["theme"], "emotion": p["emotion"],
            "imagery": p["imagery"], "source": p["source"],
            "linesSc": p["lines"], "linesTw": lines_tw, "linesHk": lines_hk,
        }
        if "translations" in p:
            poem["translations"] = p["translations"]
        if "appreciation" in p:
            poem["appreciation"] = p["appreciation"]
        poem["hasExternalNotes"] = False
        corpus.append(poem)

    chars = set()
    for poem in corpus:
        for key in ("titleSc", "titleTw", "titleHk", "authorSc", "authorTc",
                    "dynastySc", "dynastyTc"):
            chars.update(poem[key])
        for key in ("linesSc", "linesTw", "linesHk"):
            for line in poem[key]:
                chars.update(line)
    chars = sorted(ch for ch in chars if is_han(ch))

    readings = read_unihan("Unihan_Readings.txt.bz2", {"kMandarin", "kCantonese", "kDefinition"})
    cangjie = read_unihan("Unihan_DictionaryLikeData.txt.bz2", {"kCangjie"})
    lexicon = {}
    missing = []
    for ch in chars:
        r = readings.get(ch, {})
        pinyin = r.get("kMandarin", "").split(" ")[0]
        jyutping = r.get("kCantonese", "").split(" ")[0]
        if ch in READING_OVERRIDES:
            pinyin, jyutping = READING_OVERRIDES[ch]
        code = cangjie.get(ch, {}).get("kCangjie", "")
        if not pinyin or not jyutping or not code:
            missing.append(ch)
        quick = code if len(code) <= 1 else code[0] + code[-1]
        entry = [pinyin, pinyin_to_bopomofo(pinyin) if pinyin else "", jyutping, code, quick]
        if r.get("kDefinition"):
            entry.append(r["kDefinition"])
        lexicon[ch] = entry
    if missing:
        print("incomplete Unihan data for: " + "".join(missing), file=sys.stderr)

    data = root / "assets" / "data"
    data.mkdir(parents=True, exist_ok=True)
    (data / "poems_corpus.json").write_text(
        json.dumps(corpus, ensure_ascii=False, indent=1) + "\n", encoding="utf-8")
    (data / "char_lexicon.json").write_text(
        "{\n" + ",\n".join(json.dumps(ch, ensure_ascii=False) + ": " +
                           json.dumps(lexicon[ch], ensure_ascii=False) for ch in chars) + "\n}\n",
        encoding="utf-8")
    print(f"{len(corpus)} poems, {len(lexicon)} characters")


if __name__ == "__main__":
    main()
