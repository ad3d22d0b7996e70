/*
 * Builds the modal share dialog once from a ShareCardState and keeps its widgets in step with that
 * state. The constructor picks compact or full metrics from the host window's width. It calls
 * build() to create the rows and applyPalette() for colours, fonts and the style sheet, then runs
 * refresh() once. Chip clicks and toggles call the state's actions. The state's changed signal,
 * and a direct call after a preset or template click, both run refresh(), which rewrites every
 * check mark, the poster painter, the status line and the copy button from the state. Saving
 * renders on the UI thread, encodes and writes on a worker, and reports back through the state and
 * exportFinished.
 */
#include "app/share/share_card_dialog.h"

#include "app/kit/enter_activates.h"
#include "app/kit/theme_tokens.h"
#include "app/share/share_poster_export.h"
#include "app/share/share_poster_view.h"
#include "app/share/share_template_chip.h"
#include "core/platform/known_folders.h"
#include "core/platform/plugin_registrar.h"
#include "core/share/share_export.h"
#include "core/share/share_i18n.h"
#include "core/share/share_poster_metrics.h"
#include "core/state/screen_texts.h"
#include "platform/font_registry.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace verso {

namespace {

// Formats a colour as #AARRGGBB for the style sheet, so alpha is kept; 0xFF1E1C1A, for example,
// becomes "#ff1e1c1a".
QString argb(Argb value)
{
    return QColor::fromRgba(value).name(QColor::HexArgb);
}

// A Material Icons glyph, drawn by its ligature name in one colour.
QIcon materialIcon(const QString &name, Argb colour, int size = 18)
{
    // The pixmap is twice the requested size with a device pixel ratio of 2. An 18-pixel icon is
    // drawn on 36×36 device pixels but lays out as 18×18, and the text rectangle below is in those
    // logical units.
    QPixmap pixmap(size * 2, size * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    QFont font(FontRegistry::iconFamily());
    font.setPixelSize(size);
    p.setFont(font);
    p.setPen(QColor::fromRgba(colour));
    p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, name);
    p.end();
    return QIcon(pixmap);
}

// Wraps a row of chips in a borderless area that scrolls only sideways, so a row wider than the
// dialog scrolls instead of squeezing its chips. The area takes no focus, so Tab reaches the chips
// directly. Viewport and content are left unfilled so the dialog's background shows through.
QScrollArea *sideways(QWidget *content, QWidget *parent)
{
    auto *area = new QScrollArea(parent);
    area->setWidget(content);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setFocusPolicy(Qt::NoFocus);
    area->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    return area;
}

// A checkable pill whose object name selects the QPushButton#shareChip rules in applyPalette's
// style sheet; its accessible name repeats the label.
QPushButton *chip(const QString &label, QWidget *parent)
{
    auto *button = new QPushButton(label, parent);
    button->setCheckable(true);
    button->setObjectName(QStringLiteral("shareChip"));
    button->setAccessibleName(label);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

// An empty windowSize falls back to the parent's top-level window, then to the primary screen's
// available area; with neither it stays empty and is used as is.
ShareCardDialog::ShareCardDialog(ShareCardInputs inputs, QWidget *parent, QSizeF windowSize, Clock *clock)
    : QDialog(parent)
    , _state(new ShareCardState(std::move(inputs), clock, this))
{
    if (windowSize.isEmpty()) {
        if (parent)
            windowSize = parent->window()->size();
        else if (const QScreen *screen = QGuiApplication::primaryScreen())
            windowSize = screen->availableSize();
    }
    _windowSize = windowSize;
    installEnterActivatesButtons();
    // Compactness is decided once, from the width alone, and is not re-evaluated on resize;
    // build(), refresh() and the poster content all read this one value.
    _compact = isCompactShareWindow(windowSize.width());
    setModal(true);
    // The direction is set before build() so every layout it creates is mirrored for right-to-left
    // locales from the start.
    setLayoutDirection(_state->inputs().locale.rtl ? Qt::RightToLeft : Qt::LeftToRight);
    const LocaleItem &locale = _state->inputs().locale;
    setWindowTitle(locale.t(QStringLiteral("shareCard"), QStringLiteral("生成分享图")));
    // build() must run before applyPalette() and refresh(), since both reach into the widgets it
    // creates.
    build();
    applyPalette();
    resize(shareDialogSize(windowSize).toSize());
    // Centred over the reader's window, which its size rules are measured against (left
    // to itself a dialog is also kept inside the screen's geometry, which a window may
    // exceed).
    if (parent) {
        const QRect host = parent->window()->geometry();
        move(host.center() - QPoint(width() / 2, height() / 2));
    }
    // The state connection comes after the widgets exist. The direct refresh() makes the first
    // paint show the initial state without waiting for a change.
    connect(_state, &ShareCardState::changed, this, &ShareCardDialog::refresh);
    refresh();
}

ShareCardDialog::~ShareCardDialog() = default;

void ShareCardDialog::build()
{
    // Builds seven rows, top to bottom, in one vertical layout. Whether the option row holds
    // preset chips or a badge, and whether the poster sits in a scroll area, depends on whether
    // the state treats the poem as long.
    const ShareDialogMetrics m = shareDialogMetrics(_compact);
    const LocaleItem &locale = _state->inputs().locale;
    const QString &code = locale.code;
    const VersoPalette &palette = paletteFor(_state->inputs().skin);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(int(m.padding), int(m.padding), int(m.padding), int(m.padding));
    root->setSpacing(int(m.spacing));

    // 1. Header: "生成分享图 · <native name>" and the close button.
    auto *header = new QWidget(this);
    header->setFixedHeight(int(m.headerHeight));
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    _header = new QLabel(header);
    _header->setTextFormat(Qt::PlainText);
    _header->setObjectName(QStringLiteral("shareHeader"));
    QFont headerFont = font();
    headerFont.setBold(true);
    headerFont.setPixelSize(_compact ? 14 : 16);
    _header->setFont(headerFont);
    const QString headerText =
        locale.t(QStringLiteral("shareCard"), QStringLiteral("生成分享图")) + screen_texts::kDot + locale.nativeName;
    // The header is elided to the dialog's planned width, less the padding on both sides and a
    // further 40 pixels. This is measured from shareDialogSize, not from the current widget size,
    // which is not set yet. The accessible name keeps the full text.
    _header->setText(QFontMetrics(headerFont).elidedText(headerText, Qt::ElideRight,
                                                         int(shareDialogSize(_windowSize).width() - 2 * m.padding - 40)));
    _header->setAccessibleName(headerText);
    _close = new QToolButton(header);
    _close->setIcon(materialIcon(QStringLiteral("close"), palette.mutedText));
    // The label language is chosen from the locale code's prefix alone: any code starting with
    // "zh" gets the Chinese word.
    const QString closeLabel = code.startsWith(QLatin1String("zh")) ? QStringLiteral("关闭") : QStringLiteral("Close");
    _close->setToolTip(closeLabel);
    _close->setAccessibleName(closeLabel);
    _close->setAutoRaise(true);
    connect(_close, &QToolButton::clicked, this, &QDialog::reject);
    headerRow->addWidget(_header, 1);
    headerRow->addWidget(_close);
    root->addWidget(header);

    // 2. Options: the preset chips (or the long-scroll badge), then readings and codes.
    _options = new QWidget;
    auto *optionRow = new QHBoxLayout(_options);
    optionRow->setContentsMargins(0, 0, 0, 0);
    optionRow->setSpacing(tokens::shareChipGap);
    // For a long poem a badge with the line count replaces the preset chips. _presetChips then
    // stays empty, and refresh's preset loop does nothing.
    if (_state->_isLongPoem()) {
        _badge = new QLabel(_options);
        _badge->setTextFormat(Qt::PlainText);
        _badge->setObjectName(QStringLiteral("shareBadge"));
        const int lines = int(_state->inputs().poem.linesFor(locale).size());
        // The displayed text starts with a U+200E left-to-right mark, fixing its base direction;
        // the accessible names get the plain text without it.
        _badge->setText(QStringLiteral("\u200E") + shareLongBadgeText(code, lines));
        _badge->setAccessibleName(shareLongBadgeText(code, lines));
        auto *book = new QLabel(_options);
        book->setPixmap(materialIcon(QStringLiteral("menu_book"), palette.accent).pixmap(18, 18));
        book->setAccessibleName(shareLongBadgeText(code, lines));
        optionRow->addWidget(book);
        optionRow->addWidget(_badge);
    } else {
        // Chips are appended in kAllSharePlatformPresets order; refresh relies on that, matching
        // chip i to preset i.
        for (SharePlatformPreset preset : kAllSharePlatformPresets) {
            QPushButton *button = chip(sharePresetLabel(preset, code, _compact), _options);
            // One of three: a radio group to the keyboard and to screen readers.
            button->setAutoExclusive(true);
            // Preset and template chips listen to clicked, not toggled. Auto-exclusive unchecking
            // of the other chips therefore sends nothing to the state, and only the clicked one
            // does.
            connect(button, &QPushButton::clicked, this, [this, preset] {
                _state->choosePreset(preset);
                refresh(); // a click on the chosen chip must not leave it unchecked
            });
            _presetChips.append(button);
            optionRow->addWidget(button);
        }
    }
    _phoneticChip = chip(locale.t(QStringLiteral("togglePhonetic"), QStringLiteral("读音")), _options);
    // The reading and code chips feed the state directly through toggled. refresh blocks their
    // signals while setting their check, so the state's values do not loop back into it.
    connect(_phoneticChip, &QPushButton::toggled, _state, &ShareCardState::setShowPhonetic);
    _cangjieChip = chip(locale.t(QStringLiteral("toggleCangjie"), QStringLiteral("仓颉")), _options);
    connect(_cangjieChip, &QPushButton::toggled, _state, &ShareCardState::setShowCangjie);
    optionRow->addWidget(_phoneticChip);
    optionRow->addWidget(_cangjieChip);
    optionRow->addStretch(1);
    QScrollArea *optionArea = sideways(_options, this);
    optionArea->setFixedHeight(int(m.optionRowHeight));
    root->addWidget(optionArea);

    // 3. Templates.
    auto *templates = new QWidget;
    auto *templateRow = new QHBoxLayout(templates);
    templateRow->setContentsMargins(0, 0, 0, 0);
    templateRow->setSpacing(tokens::shareChipGap);
    // Template chips follow kAllShareCardTemplates order, and refresh indexes them by that same
    // position.
    for (ShareCardTemplate value : kAllShareCardTemplates) {
        auto *button = new ShareTemplateChip(value, shareTemplateLabel(value, code), palette, templates);
        button->setAutoExclusive(true);
        connect(button, &QAbstractButton::clicked, this, [this, value] {
            _state->chooseTemplate(value);
            refresh();
        });
        _templateChips.append(button);
        templateRow->addWidget(button);
    }
    templateRow->addStretch(1);
    QScrollArea *templateArea = sideways(templates, this);
    templateArea->setFixedHeight(int(m.templateRowHeight));
    root->addWidget(templateArea);

    // 4. The poster: a card in its aspect box, or the whole long scroll in a scrolling area.
    _poster = new SharePosterView;
    // A long poem's poster keeps its own size (widgetResizable false), so the full scroll is shown
    // and the area scrolls it. The vertical bar is always on, which keeps the viewport width
    // constant.
    if (_state->_isLongPoem()) {
        _posterScroll = new QScrollArea(this);
        _posterScroll->setFrameShape(QFrame::NoFrame);
        _posterScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        _posterScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        _posterScroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        _posterScroll->setWidget(_poster);
        _posterScroll->setWidgetResizable(false);
        _posterScroll->viewport()->setAutoFillBackground(false);
        _posterScroll->setAccessibleName(_state->inputs().poem.titleFor(locale));
        root->addWidget(_posterScroll, 1);
    } else {
        // A card is placed directly in the layout with stretch 1, so it takes whatever height the
        // other fixed-height rows leave.
        _poster->setParent(this);
        root->addWidget(_poster, 1);
    }

    // 5. The link row.
    auto *linkRow = new QWidget(this);
    linkRow->setObjectName(QStringLiteral("shareLinkRow"));
    linkRow->setFixedHeight(int(m.linkRowHeight));
    auto *linkLayout = new QHBoxLayout(linkRow);
    linkLayout->setContentsMargins(tokens::shareLinkPaddingH, 0, tokens::shareLinkPaddingH, 0);
    auto *linkIcon = new QLabel(linkRow);
    linkIcon->setPixmap(materialIcon(QStringLiteral("link"), palette.accent).pixmap(18, 18));
    _link = new QLabel(linkRow);
    _link->setObjectName(QStringLiteral("shareLink"));
    _link->setTextFormat(Qt::PlainText);
    // The link can be selected with mouse and keyboard, and takes focus so keyboard selection is
    // reachable. Its text is set once here; refresh does not change it.
    _link->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    _link->setFocusPolicy(Qt::StrongFocus);
    QFont linkFont = font();
    linkFont.setWeight(QFont::DemiBold);
    linkFont.setPixelSize(_compact ? 11 : 12);
    _link->setFont(linkFont);
    _link->setText(_state->_shareUrl());
    _link->setAccessibleName(_state->_shareUrl());
    linkIcon->setAccessibleName(_state->_shareUrl());
    linkLayout->addWidget(linkIcon);
    linkLayout->addWidget(_link, 1);
    root->addWidget(linkRow);

    // 6. Status line.
    _status = new QLabel(this);
    _status->setObjectName(QStringLiteral("shareStatus"));
    _status->setTextFormat(Qt::PlainText);
    _status->setAlignment(Qt::AlignCenter);
    _status->setWordWrap(true);
    _status->setFixedHeight(int(m.statusHeight));
    QFont statusFont = font();
    statusFont.setWeight(QFont::DemiBold);
    statusFont.setPixelSize(11);
    _status->setFont(statusFont);
    // Hidden until refresh finds a status in the state.
    _status->hide();
    root->addWidget(_status);

    // 7. Buttons: copy (5 parts) and save (6 parts). Neither is ever disabled.
    auto *buttons = new QWidget(this);
    buttons->setFixedHeight(int(m.buttonRowHeight));
    auto *buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->setSpacing(tokens::shareButtonGap);
    QFont buttonFont = font();
    buttonFont.setBold(true);
    buttonFont.setPixelSize(_compact ? 11 : 13);
    _copy = new QPushButton(buttons);
    _copy->setObjectName(QStringLiteral("shareCopy"));
    _copy->setFont(buttonFont);
    _copy->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    connect(_copy, &QPushButton::clicked, this, &ShareCardDialog::_copyLink);
    _save = new QPushButton(buttons);
    _save->setObjectName(QStringLiteral("shareSave"));
    _save->setFont(buttonFont);
    _save->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    _save->setText(ShareI18n::t(code, QStringLiteral("save")));
    _save->setAccessibleName(_save->text());
    _save->setIcon(materialIcon(QStringLiteral("download"), palette.surface));
    connect(_save, &QPushButton::clicked, this, &ShareCardDialog::_exportPngPreview);
    buttonRow->addWidget(_copy, 5);
    buttonRow->addWidget(_save, 6);
    root->addWidget(buttons);
    // None of the buttons is a default or auto-default button, so QDialog's own Enter handling
    // clicks neither copy nor save.
    _save->setDefault(false);
    _save->setAutoDefault(false);
    _copy->setAutoDefault(false);
}

void ShareCardDialog::applyPalette()
{
    // Maps the skin's colours onto the dialog's palette roles, selects the locale's font families,
    // and installs the style sheet for the object-named widgets.
    const VersoPalette &p = paletteFor(_state->inputs().skin);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor::fromRgba(p.surface));
    palette.setColor(QPalette::Base, QColor::fromRgba(p.surface));
    palette.setColor(QPalette::AlternateBase, QColor::fromRgba(p.surfaceAlt));
    palette.setColor(QPalette::WindowText, QColor::fromRgba(p.text));
    palette.setColor(QPalette::Text, QColor::fromRgba(p.text));
    palette.setColor(QPalette::ButtonText, QColor::fromRgba(p.text));
    palette.setColor(QPalette::Button, QColor::fromRgba(p.surfaceAlt));
    palette.setColor(QPalette::Highlight, QColor::fromRgba(p.accent));
    palette.setColor(QPalette::HighlightedText, QColor::fromRgba(p.surface));
    palette.setColor(QPalette::Mid, QColor::fromRgba(p.border));
    setPalette(palette);
    setAutoFillBackground(true);
    QFont base = font();
    // The family list starts with the locale's primary font, followed by its fallbacks.
    base.setFamilies(QStringList{primaryFontForLocale(_state->inputs().locale.code)}
                     + fontFallbackForLocale(_state->inputs().locale.code));
    setFont(base);
    const int buttonSize = _compact ? 11 : 13;
    // The first arg() fills %1 to %5 (border, surface, text, accent, surfaceAlt); the second fills
    // the lowest remaining placeholder, %6, with the button font size (11 compact, 13 otherwise).
    setStyleSheet(
        QStringLiteral("QPushButton#shareChip{border:1px solid %1;border-radius:14px;padding:4px 12px;"
                       "background:%2;color:%3;min-height:22px}"
                       "QPushButton#shareChip:checked{border:1.4px solid %4;background:%5;color:%3;font-weight:bold}"
                       "QPushButton#shareChip:focus{border:2px solid %4}"
                       "QLabel#shareBadge{color:%3;font-weight:bold}"
                       "QWidget#shareLinkRow{background:%5;border:1px solid %1;border-radius:10px}"
                       "QLabel#shareLink{color:%3}"
                       "QLabel#shareStatus{color:%4}"
                       "QPushButton#shareCopy{border:1.4px solid %4;border-radius:12px;background:%2;color:%4;"
                       "font-size:%6px;font-weight:bold}"
                       "QPushButton#shareCopy:focus{border:2.4px solid %4}"
                       "QPushButton#shareSave{border:none;border-radius:12px;background:%4;color:%2;"
                       "font-size:%6px;font-weight:bold}"
                       "QPushButton#shareSave:focus{border:2px solid %3}")
            .arg(argb(p.border), argb(p.surface), argb(p.text), argb(p.accent), argb(p.surfaceAlt))
            .arg(buttonSize));
}

void ShareCardDialog::refresh()
{
    // Rewrites every state-dependent part of the dialog; it is safe to call repeatedly, and it
    // runs after each state change and each chip click.
    const LocaleItem &locale = _state->inputs().locale;
    const QString &code = locale.code;
    const VersoPalette &palette = paletteFor(_state->inputs().skin);

    for (int i = 0; i < _presetChips.size(); ++i) {
        // The blocker keeps setChecked from emitting while the check marks are synced to the
        // state.
        QSignalBlocker block(_presetChips[i]);
        _presetChips[i]->setChecked(kAllSharePlatformPresets[std::size_t(i)] == _state->preset());
    }
    {
        QSignalBlocker a(_phoneticChip), b(_cangjieChip);
        _phoneticChip->setChecked(_state->showPhonetic());
        _cangjieChip->setChecked(_state->showCangjie());
    }
    for (int i = 0; i < _templateChips.size(); ++i) {
        QSignalBlocker block(_templateChips[i]);
        _templateChips[i]->setChecked(kAllShareCardTemplates[std::size_t(i)] == _state->shareTemplate());
        _templateChips[i]->update();
    }

    // A new painter is built on every refresh from the current content and template. The view gets
    // shared ownership of it together with the chosen preset's aspect ratio.
    auto painter = std::make_shared<SharePosterPainter>(_state->posterContent(_compact), _state->shareTemplate());
    _poster->setPoster(painter, sharePresetAspectRatio(_state->preset()));

    // The line is shown only while the state holds a status; an absent status becomes an empty
    // text and accessible name.
    _status->setVisible(_state->status().has_value());
    const QString status = _state->status().value_or(QString());
    _status->setText(status);
    _status->setAccessibleName(status);

    const bool copied = _state->copied();
    // The label and icon switch between their copy and copied forms according to the state's
    // copied flag.
    _copy->setText(ShareI18n::t(code, copied ? QStringLiteral("copied") : QStringLiteral("copy")));
    _copy->setAccessibleName(_copy->text());
    _copy->setIcon(materialIcon(copied ? QStringLiteral("check") : QStringLiteral("content_copy"), palette.accent));
}

void ShareCardDialog::_copyLink()
{
    // The state is told the link was copied even when no clipboard is available and nothing was
    // placed on it.
    const QString url = _state->_shareUrl();
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(url, QClipboard::Clipboard);
    _state->linkCopied();
}

void ShareCardDialog::_exportPngPreview()
{
    // The poster and its logical size come from the view, so the export matches what is previewed.
    const SharePosterPainter *poster = _poster->poster();
    const QSizeF size = _poster->posterSize();
    // When there is no poster, or it has no size yet, this returns without a status and without
    // emitting exportFinished.
    if (!poster || size.isEmpty())
        return; // not laid out yet
    // For a long scroll, posterSize swaps the card size for the scroll's own width and computed
    // height. The pixel ratio is chosen from that height.
    const double ratio = sharePixelRatio(poster->posterSize(size).height());
    // Rendering stays on the UI thread with the painter. Only the finished image, the names and
    // the folder are captured, by value, for the worker.
    const QImage image = poster->render(poster->posterSize(size), ratio);
    const QString fileName = _state->fileName();
    const QString text = _state->shareText();
    const QString documents = KnownFolders::documents();
    // The guard becomes null if the dialog is destroyed before the worker finishes; the
    // continuation checks it before touching the dialog.
    QPointer<ShareCardDialog> self(this);

    // Encoding and writing run off the UI thread; the share facility and the status come
    // back to it. The operation completes even when the dialog has gone meanwhile.
    QtConcurrent::run([image, fileName, documents]() -> ShareSaveResult {
        // A null image or a failed encode ends the worker with an error message, without writing
        // anything.
        if (image.isNull())
            return {{}, QStringLiteral("rendering the poster failed")};
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "PNG"))
            return {{}, QStringLiteral("encoding the PNG failed")};
        return saveSharePng(png, fileName, documents);
    }).then(qApp, [self, text](const ShareSaveResult &saved) {
        QString status;
        if (saved.ok()) {
            // The share facility's own failures are not reported.
            PluginRegistrar::current()->share({saved.filePath}, text);
            status = shareSavedStatus(saved.filePath);
        } else {
            status = shareExportErrorStatus(saved.error);
        }
        // Status and signal are applied only while the dialog still exists. The file is saved and
        // shared either way.
        if (self) {
            self->_state->setStatus(status);
            Q_EMIT self->exportFinished(status);
        }
    });
}

} // namespace verso
