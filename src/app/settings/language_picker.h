#pragma once
// The language picker: a modal sheet rising from the bottom (72 % of the window's height)
// with a filter field and a lazily painted list of rows: "follow the system language"
// first while the filter is empty, then every interface locale (flag, native name, app
// name, code), the active entry checked. The filter applies on every edit. The field has
// the focus; Up and Down move through the rows, Enter chooses, Escape closes.
//
// Choosing switches the locale at once (HomeState::_switchLocale, or following the system
// again), then calls `onChanged`, then closes the sheet. GUI thread only; the state must
// outlive the sheet.
#include <QAbstractListModel>
#include <QStyledItemDelegate>
#include <QWidget>
#include <functional>

class QLineEdit;
class QListView;

namespace verso {

class HomeState;
class ModalOverlay;

class LanguagePickerModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        NameRole = Qt::DisplayRole,
        FlagRole = Qt::UserRole + 1,
        DetailRole, // app name · code; empty for the follow-system row
        CheckedRole,
        FollowSystemRole,
        LocaleIndexRole, // index in the locale list; kFollowSystemRow for follow-system
    };
    explicit LanguagePickerModel(HomeState *state, QObject *parent = nullptr);

    void setSearchText(const QString &text);
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    HomeState *_state;
    QList<int> _rows;
};

class LanguagePickerDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 54;
    explicit LanguagePickerDelegate(HomeState *state, QObject *parent = nullptr);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    HomeState *_state;
};

class LanguagePicker : public QWidget {
    Q_OBJECT
    Q_CLASSINFO("accessibleRole", "dialog")
public:
    // Opens the sheet over the window of `opener`.
    static LanguagePicker *open(QWidget *opener, HomeState *state, std::function<void()> onChanged);

    QLineEdit *filterField() const { return _filter; }
    QListView *list() const { return _list; }
    LanguagePickerModel *model() const { return _model; }
    // Chooses the entry of a row of the current list.
    void choose(int row);
    void close();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    LanguagePicker(HomeState *state, std::function<void()> onChanged);

    HomeState *_state;
    std::function<void()> _onChanged;
    ModalOverlay *_overlay = nullptr;
    QLineEdit *_filter;
    QListView *_list;
    LanguagePickerModel *_model;
};

} // namespace verso
