/*
 * Builds and runs the modal settings card: a title row, the settings body in a fixed-width scroll
 * area, and a Done button, all on a rounded background in the current skin. open() constructs the
 * dialog and hands it to a ModalOverlay centred over the opener, and close() asks that overlay to
 * dismiss. rebuild() is the one refresh path. It runs once at the end of construction, on every
 * HomeState::changed signal, and whenever the body reports a choice. Each time, it re-reads the
 * title, layout direction, colours and button text, then asks the body to refresh.
 */
#include "app/settings/settings_dialog.h"

#include "app/kit/accessible_roles.h"
#include "app/kit/colour.h"
#include "app/kit/material_icon.h"
#include "app/kit/modal_overlay.h"
#include "app/kit/plain_label.h"
#include "app/kit/theme_tokens.h"
#include "app/kit/tonal_button.h"
#include "app/settings/settings_body.h"
#include "core/services/i18n_extra.h"
#include "core/state/home_state.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

namespace verso {

namespace {

// Outer margin in pixels on the top, left and right; the bottom margin is 4 less.
constexpr int kPadding = 20;

// Paints the "tune" icon in a colour set from outside. rebuild() reaches it through a static_cast
// because _titleIcon is stored as a plain QWidget.
class TitleIcon : public QWidget {
public:
    explicit TitleIcon(QWidget *parent) : QWidget(parent) { setFixedSize(tokens::settingsTitleIcon, tokens::settingsTitleIcon); }
    void setColour(const QColor &colour)
    {
        _colour = colour;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        paintMaterialIcon(painter, rect(), QStringLiteral("tune"), _colour);
    }

private:
    QColor _colour;
};

} // namespace

// The layout is built before the HomeState connection and the first rebuild(), because rebuild()
// writes into _titleIcon, _title, _done and _body and needs all of them to exist.
SettingsDialog::SettingsDialog(HomeState *state, VersoAppState *appState) : _state(state)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding - 4);
    column->setSpacing(tokens::settingsDialogGap);

    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(tokens::settingsDialogGap);
    _titleIcon = new TitleIcon(this);
    _title = new PlainLabel(20, QFont::ExtraBold, this);
    titleRow->addWidget(_titleIcon);
    titleRow->addWidget(_title, 1);
    column->addLayout(titleRow);

    _scroll = new QScrollArea(this);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->viewport()->setAutoFillBackground(false);
    // Tab goes to the controls; the area scrolls to the focused one.
    _scroll->setFocusPolicy(Qt::NoFocus);
    // The body is created without a parent, and setWidget() below takes it into the scroll area.
    // Its callback sends every choice back through rebuild(), so the title, Done button and card
    // colours follow a new skin or locale at once.
    _body = new SettingsBody(state, appState, [this] { rebuild(); });
    _body->setAutoFillBackground(false);
    _body->setFixedWidth(kBodyWidth);
    _scroll->setWidget(_body);
    // Room for a scroll bar of any style beside the body.
    _scroll->setFixedWidth(kBodyWidth + std::max(14, _scroll->verticalScrollBar()->sizeHint().width()));
    column->addWidget(_scroll, 1);

    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    _done = new TonalButton(TonalButton::Kind::filled, this);
    _done->setTextPixels(14);
    connect(_done, &QAbstractButton::clicked, this, &SettingsDialog::close);
    actions->addWidget(_done);
    column->addLayout(actions);

    // Changes made outside the dialog, such as a skin chosen on the main screen, also rebuild the
    // card.
    connect(_state, &HomeState::changed, this, &SettingsDialog::rebuild);
    // This first rebuild fills in texts and colours before the overlay shows the dialog.
    rebuild();
}

SettingsDialog *SettingsDialog::open(QWidget *opener, HomeState *state, VersoAppState *appState)
{
    installAccessibleRoles();
    auto *dialog = new SettingsDialog(state, appState);
    // _overlay stays null until this assignment, and close() does nothing while it is null.
    dialog->_overlay = new ModalOverlay(opener, dialog, ModalOverlay::Placement::centre);
    dialog->_overlay->open();
    return dialog;
}

void SettingsDialog::close()
{
    if (_overlay)
        _overlay->dismiss();
}

QSize SettingsDialog::sizeHint() const
{
    const QSize content = layout()->sizeHint();
    // Tall enough for the whole body when the window allows it.
    const int body = _body->sizeHint().height();
    // The layout's height is kept, but the scroll area's share of it is swapped for the body's
    // full height. For example, a layout hint of 600 with a scroll hint of 200 and a body of 900
    // gives 1300.
    return {content.width(), content.height() - _scroll->sizeHint().height() + body};
}

void SettingsDialog::rebuild()
{
    const VersoPalette &palette = paletteFor(_state->skin());
    const QString &code = _state->activeLocale().code;
    const QString title = I18nExtra::s(code, QStringLiteral("settings"));
    setAccessibleName(title);
    // Children inherit this direction, so the swatches and the voice directory mirror in a
    // right-to-left locale.
    setLayoutDirection(_state->activeLocale().rtl ? Qt::RightToLeft : Qt::LeftToRight);
    static_cast<TitleIcon *>(_titleIcon)->setColour(roleColour(palette.accent));
    _title->setText(title);
    _title->setColour(roleColour(palette.text));
    _done->setText(I18nExtra::s(code, QStringLiteral("close")));
    _done->setColours({roleColour(palette.accent), roleColour(palette.surface), roleColour(palette.mutedText)});
    _body->refresh();
    update();
}

void SettingsDialog::paintEvent(QPaintEvent *)
{
    const VersoPalette &palette = paletteFor(_state->skin());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(roleColour(palette.background));
    painter.drawRoundedRect(QRectF(rect()), 20, 20);
}

} // namespace verso
