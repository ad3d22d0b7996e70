/*
 * Implements a collapsible list of recitation voices. A private DirectoryToggle button is the
 * header, and its toggled signal shows or hides a rows widget that is created only on the first
 * expansion. The rows follow the order of I18nExtra::voiceLocales(), each with a name label, a
 * voice-id label and a speaker button that passes its code to the preview callback. setTexts and
 * setColours store their inputs and then restyle every row, so rows built later pick up the latest
 * values. Before the first expansion _rowWidgets is empty and restyling does nothing.
 */
#include "app/settings/voice_directory.h"

#include "app/kit/colour.h"
#include "app/kit/round_icon_button.h"
#include "app/kit/plain_label.h"
#include "app/kit/theme_tokens.h"
#include "core/services/i18n_extra.h"
#include "core/state/screen_texts.h"
#include "core/theme/app_themes.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QStyle>

namespace verso {

namespace {

// The directory's header: its title and an expand arrow; checked while expanded.
class DirectoryToggle : public QAbstractButton {
public:
    explicit DirectoryToggle(QWidget *parent) : QAbstractButton(parent)
    {
        setCheckable(true);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        // Expands sideways to fill the row, but its height stays fixed at the sizeHint.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    void setColours(const QColor &muted, const QColor &accent)
    {
        _muted = muted;
        _accent = accent;
        update();
    }
    // The height comes to 12 + 20 = 32 pixels; the width of 200 is only a preference, since the
    // policy expands.
    QSize sizeHint() const override { return {200, labelFont().pixelSize() + 20}; }

protected:
    QFont labelFont() const
    {
        QFont f = font();
        f.setPixelSize(12);
        f.setWeight(QFont::DemiBold);
        return f;
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Qt::LayoutDirection direction = layoutDirection();
        // The arrow is a 20-pixel square 2 pixels from the right edge, centred vertically. On a
        // 300 by 32 toggle it sits at x 278, y 6.
        const QRect arrow(width() - 22, (height() - 20) / 2, 20, 20);
        paintMaterialIcon(painter, QStyle::visualRect(direction, rect(), arrow),
                          isChecked() ? QStringLiteral("expand_less") : QStringLiteral("expand_more"), _muted);
        painter.setFont(labelFont());
        painter.setPen(_muted);
        // The label runs from x 2 to 6 pixels short of the arrow and is elided to that width.
        // visualRect mirrors both label and arrow for right-to-left.
        const QRect label(2, 0, arrow.left() - 6, height());
        painter.drawText(QStyle::visualRect(direction, rect(), label),
                         int(QStyle::visualAlignment(direction, Qt::AlignLeft | Qt::AlignVCenter)),
                         QFontMetrics(labelFont()).elidedText(text(), Qt::ElideRight, label.width()));
        if (hasFocus()) {
            painter.setPen(QPen(_accent, 1.5));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
        }
    }

private:
    QColor _muted, _accent;
};

} // namespace

VoiceDirectory::VoiceDirectory(std::function<void(const QString &)> preview, QWidget *parent)
    : QWidget(parent), _preview(std::move(preview))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(tokens::voiceDirectoryGap);
    _toggle = new DirectoryToggle(this);
    column->addWidget(_toggle);
    // Rows are built on the first expansion; after that a toggle only changes their visibility.
    // Collapsing before any build does nothing because _rows is null.
    connect(_toggle, &QAbstractButton::toggled, this, [this](bool expanded) {
        if (expanded && !_rows)
            buildRows();
        if (_rows)
            _rows->setVisible(expanded);
    });
}

bool VoiceDirectory::isExpanded() const
{
    return _toggle->isChecked();
}

void VoiceDirectory::setTexts(const QString &title, const QString &previewLabel, const QString &activeCode)
{
    _toggle->setText(title);
    _toggle->setAccessibleName(title);
    _previewLabel = previewLabel;
    _activeCode = activeCode;
    // Stored first so that rows built later get these values.
    restyleRows();
}

void VoiceDirectory::setColours(const VersoPalette &palette)
{
    _palette = palette;
    // The cast holds because the constructor is the only place _toggle is assigned.
    static_cast<DirectoryToggle *>(_toggle)->setColours(roleColour(palette.mutedText), roleColour(palette.accent));
    restyleRows();
}

QList<RoundIconButton *> VoiceDirectory::speakerButtons() const
{
    QList<RoundIconButton *> buttons;
    // Empty until the first expansion, because _rowWidgets is filled only in buildRows.
    for (const Row &row : _rowWidgets)
        buttons.append(row.speaker);
    return buttons;
}

void VoiceDirectory::buildRows()
{
    _rows = new QWidget(this);
    _rowsLayout = new QVBoxLayout(_rows);
    _rowsLayout->setContentsMargins(tokens::voiceDirectoryIndent, 0, 0, tokens::voiceDirectoryIndent);
    _rowsLayout->setSpacing(tokens::voiceDirectoryRowGap);
    for (const QString &code : I18nExtra::voiceLocales()) {
        auto *line = new QWidget(_rows);
        auto *row = new QHBoxLayout(line);
        row->setContentsMargins(0, tokens::voiceDirectoryRowPaddingV, 0, tokens::voiceDirectoryRowPaddingV);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        Row entry{code, new PlainLabel(12, QFont::Medium, line), new PlainLabel(10.5, QFont::Normal, line),
                  new RoundIconButton(line, 18)};
        entry.name->setElided(true);
        entry.voiceId->setElided(true);
        texts->addWidget(entry.name);
        texts->addWidget(entry.voiceId);
        row->addLayout(texts, 1);
        row->addWidget(entry.speaker);
        // The code is captured by value, so each button previews its own voice.
        connect(entry.speaker, &QAbstractButton::clicked, this, [this, code] { _preview(code); });
        _rowsLayout->addWidget(line);
        _rowWidgets.append(entry);
    }
    layout()->addWidget(_rows);
    // The first styling pass uses whatever texts and palette were stored before expansion.
    restyleRows();
}

void VoiceDirectory::restyleRows()
{
    for (const Row &row : std::as_const(_rowWidgets)) {
        const VoiceInfo voice = I18nExtra::voiceInfoFor(row.code);
        const bool active = row.code == _activeCode;
        // The text is the code in upper case, then screen_texts::kDot, then the voice name.
        row.name->setText(row.code.toUpper() + screen_texts::kDot + voice.name);
        // The voice's own script's face first, as in the language picker.
        QFont nameFont = row.name->font();
        // _rows is never null here, because rows exist only after buildRows has created it. The
        // locale's primary face comes first, with the rows widget's families as fallbacks.
        nameFont.setFamilies(QStringList{primaryFontForLocale(row.code)} + _rows->font().families());
        nameFont.setWeight(active ? QFont::Bold : QFont::Medium);
        row.name->setFont(nameFont);
        row.name->setColour(roleColour(active ? _palette.accent : _palette.text));
        row.voiceId->setText(voice.voiceId);
        row.voiceId->setColour(roleColour(_palette.mutedText));
        row.speaker->setIcon(QStringLiteral("volume_up"), roleColour(_palette.accent));
        // The accessible label is the preview label, a space, and the voice name.
        row.speaker->setLabel(_previewLabel + QLatin1Char(' ') + voice.name);
    }
}

} // namespace verso
