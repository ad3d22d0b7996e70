/*
 * Lays out and paints the mini window and keeps it in step with HomeState and the speech service.
 * The constructor builds the header, title, byline, a fixed pool of kMaxLines FittedLine rows and
 * the control row, and wires the buttons to HomeState actions. refresh rereads the skin, locale
 * and current poem, pushes colours, texts and labels into every widget, then calls
 * refreshControls, which alone follows the playback state. paintEvent draws the background, the
 * card and the divider under the header. Two helper widgets draw the cached skin mark and one
 * fitted poem line.
 */
#include "app/mini/mini_window.h"

#include "app/kit/colour.h"
#include "app/kit/enter_activates.h"
#include "app/kit/round_icon_button.h"
#include "app/kit/plain_label.h"
#include "app/kit/theme_tokens.h"
#include "app/kit/tonal_button.h"
#include "core/platform/asset_bundle.h"
#include "core/services/i18n_extra.h"
#include "core/services/tts/verso_tts_service.h"
#include "core/state/home_state.h"
#include "core/state/recitation_button.h"
#include "core/state/screen_texts.h"

#include <QHBoxLayout>
#include <QHash>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace verso {

namespace {

// Gap in pixels between the window edge and the card; both the layout margins and the painted card
// are measured from it.
constexpr int kInset = 10;

// The skin's brand mark, 18 by 18 with rounded corners.
class SkinMark : public QWidget {
public:
    explicit SkinMark(QWidget *parent) : QWidget(parent) { setFixedSize(tokens::miniSkinMark, tokens::miniSkinMark); }
    void setSkin(VersoSkin skin)
    {
        // Shared by all marks for the life of the process and keyed by skinIndex, so each skin's
        // asset is read and decoded once; a failed read stores a null image and is not tried
        // again.
        static QHash<int, QImage> cache;
        const int key = skinIndex(skin);
        if (!cache.contains(key)) {
            QImage image;
            if (const std::optional<QByteArray> bytes = AssetBundle::read(skinBrandAsset(skin)))
                image.loadFromData(*bytes);
            cache.insert(key, image);
        }
        _image = cache.value(key);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // A null image leaves the mark blank.
        if (_image.isNull())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        // Clipping to a 4-pixel corner radius gives the image its rounded corners.
        clip.addRoundedRect(QRectF(rect()), 4, 4);
        painter.setClipPath(clip);
        painter.drawImage(QRectF(rect()), _image);
    }

private:
    QImage _image;
};

// One line of the poem on one line, scaled down when it is wider than the card.
class FittedLine : public QWidget {
public:
    explicit FittedLine(QWidget *parent) : QWidget(parent)
    {
        QFont f = font();
        f.setPixelSize(14); // 13.5 pixels rounded; the line height is 1.35 of it
        f.setWeight(QFont::Medium);
        setFont(f);
        // An ignored width lets the layout give the line the card's full width whatever the text's
        // length; paintEvent shrinks the text instead.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        // 13.5 × 1.35 = 18.225; adding 0.5 and truncating gives 18 pixels.
        setFixedHeight(int(13.5 * 1.35 + 0.5));
    }
    void setLine(const QString &text, const QColor &colour)
    {
        _text = text;
        _colour = colour;
        setAccessibleName(text);
        update();
    }
    const QString &line() const { return _text; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setPen(_colour);
        const qreal natural = fontMetrics().horizontalAdvance(_text);
        // The text only ever shrinks: a 300-pixel line in a 240-pixel widget gets scale 0.8, and a
        // 200-pixel one keeps 1.0.
        const qreal scale = natural > width() && natural > 0 ? width() / natural : 1.0;
        painter.translate(width() / 2.0, height() / 2.0);
        painter.scale(scale, scale);
        // The box is in scaled coordinates: centred on the origin, one pixel wider than the text
        // on each side, and height/scale tall, so after scaling it spans exactly the widget's
        // height and the text stays vertically centred.
        const QRectF box(-natural / 2.0 - 1, -height() / 2.0 / scale, natural + 2, height() / scale);
        painter.drawText(box, Qt::AlignCenter, _text);
    }

private:
    QString _text;
    QColor _colour;
};

bool isChinese(const QString &code)
{
    return code.startsWith(QLatin1String("zh"));
}

} // namespace

MiniWindow::MiniWindow(HomeState *state, QWidget *parent) : QWidget(parent), _state(state)
{
    setFocusPolicy(Qt::StrongFocus);
    installEnterActivatesButtons();
    auto *card = new QVBoxLayout(this);
    // Text sits 12 pixels inside the card sideways and 8 vertically, that is 22 and 18 pixels from
    // the window edge.
    card->setContentsMargins(kInset + 12, kInset + 8, kInset + 12, kInset + 8);
    card->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setSpacing(tokens::miniHeaderGap);
    _mark = new SkinMark(this);
    _appName = new PlainLabel(12, QFont::ExtraBold, this);
    _appName->setElided(true);
    _pin = new RoundIconButton(this, 16);
    _expand = new RoundIconButton(this, 16);
    header->addWidget(_mark);
    header->addWidget(_appName, 1);
    header->addWidget(_pin);
    header->addWidget(_expand);
    card->addLayout(header);
    // Leaves the band where paintEvent draws the divider.
    card->addSpacing(tokens::miniDividerBand);

    // This stretch and the one after the lines are equal, so the title, byline and lines sit
    // centred between the header and the controls.
    card->addStretch(1);
    _title = new PlainLabel(15, QFont::ExtraBold, this);
    _title->setAlignment(Qt::AlignCenter);
    _title->setElided(true);
    _byline = new PlainLabel(10.5, QFont::Normal, this);
    _byline->setAlignment(Qt::AlignCenter);
    _byline->setElided(true);
    card->addWidget(_title);
    card->addSpacing(tokens::miniTitleToByline);
    card->addWidget(_byline);
    card->addSpacing(tokens::miniBylineToLines);
    // All kMaxLines rows exist from the start; refresh hides the ones a poem does not fill.
    for (int i = 0; i < kMaxLines; ++i) {
        auto *line = new FittedLine(this);
        card->addWidget(line);
        _lines.append(line);
    }
    card->addStretch(1);

    auto *controls = new QHBoxLayout;
    controls->setSpacing(tokens::miniControlGap);
    _previous = new RoundIconButton(this, 18);
    _main = new TonalButton(TonalButton::Kind::tonal, this);
    _stop = new RoundIconButton(this, 18);
    _next = new RoundIconButton(this, 18);
    // In a right-to-left layout previous sits on the right and points right.
    _previous->setMirroredInRightToLeft(true);
    _next->setMirroredInRightToLeft(true);
    controls->addStretch(1);
    controls->addWidget(_previous);
    controls->addWidget(_main);
    controls->addWidget(_stop);
    controls->addWidget(_next);
    controls->addStretch(1);
    card->addLayout(controls);

    // These connections use _state as their context, so Qt cuts them when the state is destroyed.
    connect(_pin, &QAbstractButton::clicked, _state, &HomeState::_toggleMiniPinned);
    connect(_expand, &QAbstractButton::clicked, _state, [this] { _state->_toggleMiniWindowMode(false); });
    connect(_previous, &QAbstractButton::clicked, _state, [this] { _state->stepPoem(-1); });
    connect(_next, &QAbstractButton::clicked, _state, [this] { _state->stepPoem(1); });
    connect(_main, &QAbstractButton::clicked, _state, &HomeState::pressRecitationButton);
    connect(_stop, &QAbstractButton::clicked, _state, [this] { _state->tts()->stop(); });
    // Playback changes redo only the control row, not the whole window.
    connect(_state->tts(), &VersoTtsService::stateChanged, this, &MiniWindow::refreshControls);
    // Only while it is on screen; showing it brings it up to date.
    connect(_state, &HomeState::changed, this, [this] {
        // A hidden window skips the refresh; showEvent calls refresh, so the window is current
        // when it appears.
        if (isVisible())
            refresh();
    });
    refresh();
}

QString MiniWindow::titleText() const
{
    return _title->text();
}

QString MiniWindow::bylineText() const
{
    return _byline->text();
}

QStringList MiniWindow::lineTexts() const
{
    QStringList texts;
    for (QWidget *line : _lines)
        if (!line->isHidden())
            texts.append(static_cast<FittedLine *>(line)->line());
    return texts;
}

void MiniWindow::refresh()
{
    const VersoPalette &palette = paletteFor(_state->skin());
    const LocaleItem &locale = _state->activeLocale();
    const bool chinese = isChinese(locale.code);
    // What a screen reader announces when the window takes the focus.
    setAccessibleName(screen_texts::miniWindowTooltip(locale.code));
    // _mark is always the SkinMark made in the constructor, so the cast holds.
    static_cast<SkinMark *>(_mark)->setSkin(_state->skin());
    _appName->setText(locale.appName);
    _appName->setColour(roleColour(palette.accent));
    const bool pinned = _state->miniPinned();
    // Pinned shows a filled accent pin, unpinned an outlined muted one; the label names what the
    // next click will do.
    _pin->setIcon(QStringLiteral("push_pin"), roleColour(pinned ? palette.accent : palette.mutedText),
                  pinned ? IconStyle::filled : IconStyle::outlined);
    _pin->setLabel(pinned ? (chinese ? QStringLiteral("取消置顶") : QStringLiteral("Unpin"))
                          : (chinese ? QStringLiteral("窗口置顶") : QStringLiteral("Pin on top")));
    _expand->setIcon(QStringLiteral("open_in_full"), roleColour(palette.text));
    _expand->setLabel(chinese ? QStringLiteral("还原完整窗口") : QStringLiteral("Expand Window"));

    const Poem *poem = _state->currentPoem();
    _title->setText(poem ? poem->titleFor(locale) : QString());
    _title->setColour(roleColour(palette.text));
    _byline->setText(poem ? screen_texts::bracketedByline(*poem, locale) : QString());
    _byline->setColour(roleColour(palette.mutedText));
    // At most kMaxLines lines are taken: an eight-line poem shows its first four, and a two-line
    // poem hides rows 2 and 3.
    const QStringList lines = poem ? poem->linesFor(locale).mid(0, kMaxLines) : QStringList();
    for (int i = 0; i < kMaxLines; ++i) {
        auto *line = static_cast<FittedLine *>(_lines.at(i));
        line->setVisible(i < lines.size());
        // Hidden rows are also emptied, so lineTexts and screen readers get no leftover line.
        line->setLine(i < lines.size() ? lines.at(i) : QString(), roleColour(palette.text));
    }

    _previous->setIcon(QStringLiteral("skip_previous"), roleColour(palette.mutedText));
    _previous->setLabel(chinese ? QStringLiteral("上一首") : QStringLiteral("Previous"));
    _next->setIcon(QStringLiteral("skip_next"), roleColour(palette.mutedText));
    _next->setLabel(chinese ? QStringLiteral("下一首") : QStringLiteral("Next"));
    _stop->setIcon(QStringLiteral("stop"), roleColour(palette.accent));
    _stop->setLabel(I18nExtra::t(locale.code, QStringLiteral("stop")));
    // The order follows Colours: accent, then surface as onAccent, then mutedText as muted.
    _main->setColours({roleColour(palette.accent), roleColour(palette.surface), roleColour(palette.mutedText)});
    refreshControls();
    update();
}

void MiniWindow::refreshControls()
{
    const PoemPlaybackState state = _state->tts()->state();
    const QString &code = _state->activeLocale().code;
    // The icon and text show what a press would do now, as recitationButtonActionFor decides from
    // the playback state.
    const bool pause = recitationButtonActionFor(state) == RecitationButtonAction::pause;
    _main->setIconName(pause ? QStringLiteral("pause") : QStringLiteral("play_arrow"));
    _main->setText(I18nExtra::t(code, pause ? QStringLiteral("pause") : QStringLiteral("readPoem")));
    _main->setAccessibleName(_main->text());
    // Stop is shown only in the states recitationOffersStop allows.
    _stop->setVisible(recitationOffersStop(state));
}

void MiniWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    refresh();
    // Space and the arrows work at once after entering.
    setFocus(Qt::OtherFocusReason);
}

void MiniWindow::keyPressEvent(QKeyEvent *event)
{
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    switch (event->key()) {
    case Qt::Key_Space:
        _state->pressRecitationButton();
        return;
    // Left and Right follow the screen: in right-to-left, Left moves forward, matching the
    // mirrored previous and next buttons. Up and Down always move back and forward.
    case Qt::Key_Left:
        _state->stepPoem(rtl ? 1 : -1);
        return;
    case Qt::Key_Right:
        _state->stepPoem(rtl ? -1 : 1);
        return;
    case Qt::Key_Up:
        _state->stepPoem(-1);
        return;
    case Qt::Key_Down:
        _state->stepPoem(1);
        return;
    default:
        // Any other key goes to QWidget, which passes it on to the parent.
        QWidget::keyPressEvent(event);
    }
}

//  .----------------------------------.   the card, 10 pixels in from the edges:
//  | [mark] App name        [pin][ex] |   surface, 1.2 pixels of accent at 0.3,
//  |----------------------------------|   radius 14; the divider in border
//  |             Title                |
//  |          〔era〕author            |
//  |        four lines, fitted        |
//  |      |<  [> read]  []  >|        |
//  '----------------------------------'
void MiniWindow::paintEvent(QPaintEvent *)
{
    const VersoPalette &palette = paletteFor(_state->skin());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), roleColour(palette.background));
    // The extra 0.6 is half the 1.2-pixel pen, so the whole stroke lies inside the 10-pixel
    // margin.
    const QRectF card = QRectF(rect()).adjusted(kInset + 0.6, kInset + 0.6, -kInset - 0.6, -kInset - 0.6);
    painter.setPen(QPen(roleColour(palette.accent, 0.3), 1.2));
    painter.setBrush(roleColour(palette.surface));
    painter.drawRoundedRect(card, 14, 14);
    // bottom() is the pin's last row, so +1 is the first row below it; the divider sits 4.5 pixels
    // lower, on a half pixel, so the 1-pixel pen covers exactly one row.
    const qreal dividerY = _pin->geometry().bottom() + 1 + 4.5;
    painter.setPen(QPen(roleColour(palette.border), 1));
    // The divider stops 12 pixels short of each side of the card, in line with the header's
    // margins.
    painter.drawLine(QPointF(card.left() + 12, dividerY), QPointF(card.right() - 12, dividerY));
}

} // namespace verso
