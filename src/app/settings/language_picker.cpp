/*
 * Implements the language picker, shown as a bottom sheet. LanguagePickerModel maps its visible
 * rows to locale indices, or to kFollowSystemRow, through languagePickerRows and the filter text.
 * LanguagePickerDelegate paints each row from the model's roles, taking colours from the state's
 * current skin. LanguagePicker wires the filter field and the list together, steers the list from
 * keys typed in the field, and is shown by open() inside a ModalOverlay. Choosing a row switches
 * the locale in HomeState, runs the onChanged callback and dismisses the overlay.
 */
#include "app/settings/language_picker.h"

#include "app/kit/accessible_roles.h"
#include "app/kit/colour.h"
#include "app/kit/material_icon.h"
#include "app/kit/modal_overlay.h"
#include "app/kit/theme_tokens.h"
#include "core/services/i18n_extra.h"
#include "core/state/home_state.h"
#include "core/state/language_picker_rows.h"
#include "core/state/screen_texts.h"
#include "core/theme/app_themes.h"

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace verso {

namespace {

QString styleSheetColour(Argb argb)
{
    // HexArgb gives the #AARRGGBB form, which keeps the alpha channel in the style sheet.
    return QColor::fromRgba(argb).name(QColor::HexArgb);
}

} // namespace

// ---- Model ----

LanguagePickerModel::LanguagePickerModel(HomeState *state, QObject *parent)
    : QAbstractListModel(parent), _state(state)
{
    // An empty filter lists every row.
    _rows = languagePickerRows(_state->locales(), QString());
}

void LanguagePickerModel::setSearchText(const QString &text)
{
    QList<int> rows = languagePickerRows(_state->locales(), text);
    // Unchanged results skip the reset, which would otherwise drop the list's current index.
    if (rows == _rows)
        return;
    beginResetModel();
    _rows = std::move(rows);
    endResetModel();
}

int LanguagePickerModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: only the invisible root has children.
    return parent.isValid() ? 0 : int(_rows.size());
}

QVariant LanguagePickerModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(_rows.size()))
        return {};
    // The stored value is either a locale index or kFollowSystemRow.
    const int row = _rows.at(index.row());
    const LocaleList &locales = _state->locales();
    const bool follow = row == kFollowSystemRow;
    // The checked state is worked out once and serves both CheckStateRole and CheckedRole.
    const bool checked = isCheckedLanguageRow(locales, row, _state->activeLocale().code,
                                              _state->followSystemLocale());
    const QString &code = _state->activeLocale().code;
    switch (role) {
    case NameRole:
        return follow ? I18nExtra::s(code, QStringLiteral("followSystem")) : locales.at(row).nativeName;
    case FlagRole:
        return follow ? QString() : locales.at(row).flag;
    case DetailRole:
        return follow ? QString() : screen_texts::localeDetail(locales.at(row));
    case Qt::AccessibleTextRole:
        // Screen readers get the native name and the detail joined by a comma.
        return follow ? I18nExtra::s(code, QStringLiteral("followSystem"))
                      : locales.at(row).nativeName + QStringLiteral(", ") + screen_texts::localeDetail(locales.at(row));
    case Qt::CheckStateRole:
        return checked ? Qt::Checked : Qt::Unchecked;
    case CheckedRole:
        return checked;
    case FollowSystemRole:
        return follow;
    case LocaleIndexRole:
        return row;
    default:
        return {};
    }
}

// ---- Delegate ----

LanguagePickerDelegate::LanguagePickerDelegate(HomeState *state, QObject *parent)
    : QStyledItemDelegate(parent), _state(state)
{
}

QSize LanguagePickerDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // A fixed row height; with uniformItemSizes set, the view can take it from a single row.
    return {option.rect.width(), kRowHeight};
}

//  .------------------------------------------------.
//  | [flag]  Native name                  code   [v] |   54 pixels; the leading column is
//  |         App name                                |   28 wide (flag, or a globe for
//  '------------------------------------------------'    follow-system); check in accent
void LanguagePickerDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    const VersoPalette &palette = paletteFor(_state->skin());
    const bool checked = index.data(LanguagePickerModel::CheckedRole).toBool();
    const bool follow = index.data(LanguagePickerModel::FollowSystemRole).toBool();
    const Qt::LayoutDirection direction = option.direction;
    const QRect row = option.rect;
    // Turns a rectangle given relative to the row into view coordinates, mirrored within the row
    // for right-to-left layouts.
    auto visual = [&](const QRect &logical) {
        return QStyle::visualRect(direction, row, logical.translated(row.topLeft()));
    };

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Selected rows get a 0.1 accent fill and hovered rows 0.05; hover needs the mouse tracking
    // the list enables.
    if (option.state & (QStyle::State_Selected | QStyle::State_MouseOver)) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(roleColour(palette.accent, option.state & QStyle::State_Selected ? 0.1 : 0.05));
        painter->drawRoundedRect(QRectF(row).adjusted(8, 2, -8, -2), 10, 10);
    }

    constexpr int padding = 20;
    // The leading column starts 20 pixels in and is 28 wide.
    const QRect lead(padding, 0, 28, row.height());
    if (follow) {
        // In a 54-pixel row the insets of 2 and 15 leave a 24 by 24 globe.
        paintMaterialIcon(*painter, QRectF(visual(lead)).adjusted(2, 15, -2, -15), QStringLiteral("language"),
                          roleColour(palette.accent));
    } else {
        QFont flag = option.font;
        flag.setPixelSize(12);
        flag.setBold(true);
        painter->setFont(flag);
        painter->setPen(roleColour(palette.accent));
        painter->drawText(visual(lead), Qt::AlignCenter, index.data(LanguagePickerModel::FlagRole).toString());
    }

    // For a row 360 wide, trailing is 340; a checked row puts the check at 320..339, and the text
    // then ends at 312.
    int trailing = row.width() - padding;
    if (checked) {
        const QRect check(trailing - 20, (row.height() - 20) / 2, 20, 20);
        paintMaterialIcon(*painter, visual(check), QStringLiteral("check"), roleColour(palette.accent));
        trailing = check.left() - 8;
    }
    // lead.right() is 47, so the text starts at 62; in the checked 360-pixel row above that leaves
    // 250 pixels for text.
    const int textLeft = lead.right() + 1 + 14;
    const int textWidth = trailing - textLeft;
    // visualAlignment turns AlignLeft into right alignment in right-to-left layouts.
    const int align = int(QStyle::visualAlignment(direction, Qt::AlignLeft | Qt::AlignVCenter));

    QFont title = option.font;
    if (!follow) {
        // Each native name in its own script's face first: left to the fallback chain of
        // the interface's face, a script's marks can come from another font than the
        // letters they sit on (Burmese medials drawn apart from their consonants).
        const int locale = index.data(LanguagePickerModel::LocaleIndexRole).toInt();
        // The index is bounds-checked before at().
        if (locale >= 0 && locale < _state->locales().size())
            title.setFamilies(QStringList{primaryFontForLocale(_state->locales().at(locale).code)} + title.families());
    }
    title.setPixelSize(14);
    title.setWeight(checked ? QFont::Bold : QFont::Medium);
    const QFontMetrics titleMetrics(title);
    const QString detail = index.data(LanguagePickerModel::DetailRole).toString();
    QFont sub = option.font;
    sub.setPixelSize(11);
    const QFontMetrics subMetrics(sub);
    // The title plus, when there is a detail, the detail line and a 1-pixel gap form one block,
    // centred vertically in the row.
    const int blockHeight = titleMetrics.height() + (detail.isEmpty() ? 0 : subMetrics.height() + 1);
    const int top = (row.height() - blockHeight) / 2;
    painter->setFont(title);
    // The checked locale's name is drawn in the accent colour; the follow-system row keeps the
    // text colour even when it is checked.
    painter->setPen(roleColour(checked && !follow ? palette.accent : palette.text));
    painter->drawText(visual(QRect(textLeft, top, textWidth, titleMetrics.height())), align,
                      titleMetrics.elidedText(index.data(LanguagePickerModel::NameRole).toString(),
                                              Qt::ElideRight, textWidth));
    if (!detail.isEmpty()) {
        painter->setFont(sub);
        painter->setPen(roleColour(palette.mutedText));
        painter->drawText(visual(QRect(textLeft, top + titleMetrics.height() + 1, textWidth, subMetrics.height())),
                          align, subMetrics.elidedText(detail, Qt::ElideRight, textWidth));
    }
    painter->restore();
}

// ---- Sheet ----

LanguagePicker::LanguagePicker(HomeState *state, std::function<void()> onChanged)
    : _state(state), _onChanged(std::move(onChanged))
{
    // The field's style sheet colours are fixed from this palette, while the delegate and
    // paintEvent read the skin again on every paint.
    const VersoPalette &palette = paletteFor(_state->skin());
    const LocaleItem &locale = _state->activeLocale();
    setAccessibleName(I18nExtra::s(locale.code, QStringLiteral("languageSetting")));

    auto *column = new QVBoxLayout(this);
    // Room at the top for the drag handle, painted by the sheet.
    column->setContentsMargins(tokens::pickerPaddingH, tokens::pickerPaddingTop, tokens::pickerPaddingH,
                               tokens::pickerPaddingBottom);
    column->setSpacing(tokens::pickerGap);

    _filter = new QLineEdit(this);
    const QString hint = locale.t(QStringLiteral("searchHint"), QStringLiteral("Search language..."));
    _filter->setPlaceholderText(hint);
    _filter->setAccessibleName(hint);
    _filter->setClearButtonEnabled(true);
    QAction *search = _filter->addAction(materialIcon(QStringLiteral("search"), roleColour(palette.mutedText), 18),
                                         QLineEdit::LeadingPosition);
    // The field's icon buttons are named after their actions for screen readers.
    search->setText(hint);
    // Qt's clear action is looked up by its internal object name, and is left unnamed if it is not
    // found.
    if (auto *clear = _filter->findChild<QAction *>(QStringLiteral("_q_qlineeditclearaction")))
        clear->setText(I18nExtra::t(locale.code, QStringLiteral("clearFilters")));
    _filter->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: %2; border: none;"
                                          " border-radius: 12px; padding: 7px 8px; font-size: 14px; }")
                               .arg(styleSheetColour(palette.surfaceAlt), styleSheetColour(palette.text)));
    // The placeholder colour goes through the palette, because the style sheet sets only the typed
    // text's colour.
    QPalette fieldPalette = _filter->palette();
    fieldPalette.setColor(QPalette::PlaceholderText, roleColour(palette.mutedText));
    _filter->setPalette(fieldPalette);
    column->addWidget(_filter);

    _model = new LanguagePickerModel(_state, this);
    _list = new QListView(this);
    _list->setModel(_model);
    // The delegate is parented to the list and is deleted with it.
    _list->setItemDelegate(new LanguagePickerDelegate(_state, _list));
    _list->setUniformItemSizes(true);
    _list->setFrameShape(QFrame::NoFrame);
    _list->setMouseTracking(true);
    _list->setSelectionMode(QAbstractItemView::SingleSelection);
    _list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _list->viewport()->setAutoFillBackground(false);
    _list->setAccessibleName(accessibleName());
    column->addWidget(_list, 1);

    connect(_filter, &QLineEdit::textEdited, this, [this](const QString &text) {
        _model->setSearchText(text);
        // The top match becomes current after each edit, so Enter picks it.
        if (_model->rowCount() > 0)
            _list->setCurrentIndex(_model->index(0));
    });
    connect(_filter, &QLineEdit::textChanged, this, [this](const QString &text) {
        // The clear button changes the text without an edit.
        if (text.isEmpty()) {
            // An edit that empties the field also triggers the textEdited handler; setSearchText's
            // equality check stops the model being reset twice.
            _model->setSearchText(text);
            if (_model->rowCount() > 0)
                _list->setCurrentIndex(_model->index(0));
        }
    });
    connect(_list, &QListView::clicked, this, [this](const QModelIndex &index) { choose(index.row()); });
    connect(_list, &QListView::activated, this, [this](const QModelIndex &index) { choose(index.row()); });
    // Keys typed in the field pass through eventFilter, so the arrows and Enter steer the list
    // while focus stays in the field.
    _filter->installEventFilter(this);

    // The checked entry is current at first, in view.
    for (int row = 0; row < _model->rowCount(); ++row)
        if (_model->index(row).data(LanguagePickerModel::CheckedRole).toBool()) {
            _list->setCurrentIndex(_model->index(row));
            _list->scrollTo(_model->index(row), QAbstractItemView::PositionAtCenter);
            break;
        }
}

LanguagePicker *LanguagePicker::open(QWidget *opener, HomeState *state, std::function<void()> onChanged)
{
    // The accessible roles are installed before any picker widget is created.
    installAccessibleRoles();
    auto *picker = new LanguagePicker(state, std::move(onChanged));
    picker->_overlay = new ModalOverlay(opener, picker, ModalOverlay::Placement::bottomSheet);
    // The overlay opens with focus in the filter field.
    picker->_overlay->open(picker->_filter);
    return picker;
}

void LanguagePicker::choose(int row)
{
    const QModelIndex index = _model->index(row);
    if (!index.isValid())
        return;
    // The model's value is the locale index, or kFollowSystemRow for the follow-system entry.
    const int locale = index.data(LanguagePickerModel::LocaleIndexRole).toInt();
    if (locale == kFollowSystemRow)
        _state->followSystemLocaleAgain();
    else
        _state->_switchLocale(_state->locales().at(locale), false);
    // The caller's callback runs before the sheet is dismissed.
    if (_onChanged)
        _onChanged();
    close();
}

void LanguagePicker::close()
{
    // With no overlay, as when the picker was built without open(), closing does nothing.
    if (_overlay)
        _overlay->dismiss();
}

bool LanguagePicker::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _filter && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const int rows = _model->rowCount();
        // -1 stands for "no current row".
        const int current = _list->currentIndex().isValid() ? _list->currentIndex().row() : -1;
        switch (key->key()) {
        case Qt::Key_Down:
        case Qt::Key_Up: {
            if (rows == 0)
                return true;
            const int step = key->key() == Qt::Key_Down ? 1 : -1;
            // With no current row either arrow picks row 0; otherwise the index is clamped, so Up
            // on row 0 stays at 0 and Down on the last of 5 rows stays at 4.
            const int next = current < 0 ? 0 : std::clamp(current + step, 0, rows - 1);
            _list->setCurrentIndex(_model->index(next));
            _list->scrollTo(_model->index(next));
            return true;
        }
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (current >= 0)
                choose(current);
            // Enter is consumed even with no current row, so the field never acts on it.
            return true;
        default:
            break;
        }
    }
    // All other keys go on to the field as usual.
    return QWidget::eventFilter(watched, event);
}

//   .------------====------------.   the sheet: surface, top corners rounded 20,
//   | [ search field           ] |   a 36 x 4 drag handle in border at the top
//   | rows...                    |
void LanguagePicker::paintEvent(QPaintEvent *)
{
    const VersoPalette &palette = paletteFor(_state->skin());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath sheet;
    // The shape extends 24 pixels below the widget, so only the top corners appear rounded.
    sheet.addRoundedRect(QRectF(rect()).adjusted(0, 0, 0, 24), 20, 20);
    painter.fillPath(sheet, roleColour(palette.surface));
    painter.setPen(Qt::NoPen);
    painter.setBrush(roleColour(palette.border));
    // The drag handle is centred horizontally, 10 pixels below the top edge.
    painter.drawRoundedRect(QRectF((width() - 36) / 2.0, 10, 36, 4), 2, 2);
}

} // namespace verso
