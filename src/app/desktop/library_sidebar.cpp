#include "app/desktop/library_sidebar.h"

#include "app/desktop/poem_list_model.h"
#include "app/kit/flow_layout.h"
#include "core/services/i18n_extra.h"
#include "core/services/service_endpoints.h"
#include "core/state/home_state.h"

#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>

namespace verso {

namespace {
QLabel *plainLabel(int pixels, bool bold, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(pixels);
    font.setBold(bold);
    label->setFont(font);
    return label;
}
} // namespace

LibrarySidebar::LibrarySidebar(HomeState *state, QWidget *parent) : QWidget(parent), _state(state)
{
    setFixedWidth(kWidth);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 16, 14, 10);
    column->setSpacing(10);

    _appName = plainLabel(18, true, this);
    _count = plainLabel(11, false, this);
    _count->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(_appName);
    column->addWidget(_count);

    _search = new QLineEdit(this);
    _search->setObjectName(QStringLiteral("searchField"));
    connect(_search, &QLineEdit::textEdited, this, [this](const QString &text) { _state->_onSearchChanged(text); });
    // The clear button changes the text without an edit signal.
    connect(_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (text.isEmpty() && !_state->searchText().isEmpty())
            _state->_onSearchChanged(QString());
    });
    column->addWidget(_search);

    _scopeChips = new QWidget(this);
    auto *scopeFlow = new FlowLayout(_scopeChips, 6);
    _scopes = new QButtonGroup(this);
    for (const char *scope : {"all", "title", "author"}) {
        auto *chip = new QToolButton(_scopeChips);
        chip->setCheckable(true);
        chip->setProperty("scope", QString::fromLatin1(scope));
        scopeFlow->addWidget(chip);
        _scopes->addButton(chip);
        connect(chip, &QToolButton::clicked, this,
                [this, scope] { _state->setSearchScope(QString::fromLatin1(scope)); });
    }
    column->addWidget(_scopeChips);

    _eraChips = new QWidget(this);
    auto *flow = new FlowLayout(_eraChips, 6);
    _eras = new QButtonGroup(this);
    _eras->setExclusive(true);
    for (const QString &era : HomeState::eraNames()) {
        auto *chip = new QToolButton(_eraChips);
        chip->setCheckable(true);
        chip->setProperty("era", era);
        QFont font = chip->font();
        font.setPixelSize(11);
        chip->setFont(font);
        flow->addWidget(chip);
        _eras->addButton(chip);
        connect(chip, &QToolButton::clicked, this, [this, era] { _state->setEraFilter(era); });
    }
    column->addWidget(_eraChips);

    _filterChips = new QWidget(this);
    new FlowLayout(_filterChips, 6);
    column->addWidget(_filterChips);

    _model = new PoemListModel(_state, this);
    _list = new QListView(this);
    _list->setObjectName(QStringLiteral("resultList"));
    _list->setModel(_model);
    _list->setItemDelegate(new PoemListDelegate(_model, _list));
    _list->setUniformItemSizes(true);
    _list->setLayoutMode(QListView::Batched);
    _list->setFrameShape(QFrame::NoFrame);
    _list->setSelectionMode(QAbstractItemView::NoSelection);
    _list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(_list, &QListView::clicked, this, [this](const QModelIndex &index) {
        _state->chooseFilteredPoem(index.row());
    });
    column->addWidget(_list, 1);

    _footer = plainLabel(11, false, this);
    _footer->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(_footer);
}

void LibrarySidebar::refresh()
{
    const LocaleItem &locale = _state->activeLocale();
    const int total = int(_state->poems().size());
    _appName->setText(locale.appName);
    _count->setText(QString::number(total) % QLatin1Char(' ')
                    % I18nExtra::t(locale.code, QStringLiteral("poemsCount")) % QStringLiteral(" · ")
                    % locale.t(QStringLiteral("noLoginBadge"), QStringLiteral("免注册")));
    _search->setPlaceholderText(locale.t(QStringLiteral("searchHint"), QStringLiteral("搜索诗词...")));
    if (_search->text() != _state->searchText())
        _search->setText(_state->searchText());
    // The clear button appears once the search is committed, not while typing.
    _search->setClearButtonEnabled(!_state->searchQuery().isEmpty());
    for (QAbstractButton *chip : _eras->buttons()) {
        const QString era = chip->property("era").toString();
        // "&" would mark a shortcut in a button's text ("Qin & Han").
        chip->setText(I18nExtra::era(locale.code, era).replace(QLatin1Char('&'), QStringLiteral("&&")));
        chip->setChecked(era == _state->eraFilter());
    }
    const QString scope = _state->searchScope();
    const QStringList scopeKeys = {QStringLiteral("scopeAll"), QStringLiteral("scopeTitle"),
                                   QStringLiteral("scopeAuthor")};
    for (qsizetype i = 0; i < _scopes->buttons().size(); ++i) {
        QAbstractButton *chip = _scopes->buttons().at(i);
        chip->setText(I18nExtra::t(locale.code, scopeKeys.at(i)).replace(QLatin1Char('&'), QStringLiteral("&&")));
        chip->setChecked(chip->property("scope").toString() == scope);
    }
    _scopeChips->setVisible(!_state->searchQuery().trimmed().isEmpty());
    rebuildFilterChips();
    _model->refresh();
    const int position = _state->currentFilteredPosition();
    if (position >= 0)
        _list->scrollTo(_model->index(position), QAbstractItemView::EnsureVisible);
    _footer->setText(ServiceEndpoints::hostName() % QStringLiteral(" · ")
                     % QString::number(_state->_filteredPoems().size()) % QLatin1Char('/')
                     % QString::number(total));
}

void LibrarySidebar::rebuildFilterChips()
{
    const LocaleItem &locale = _state->activeLocale();
    const QString &code = locale.code;
    struct Chip {
        QString text;
        std::function<void()> remove;
    };
    QList<Chip> chips;
    auto caption = [&](const char *key, const QString &value) -> QString {
        return I18nExtra::t(code, QString::fromLatin1(key)) + QStringLiteral(": ") + value;
    };
    if (const auto &v = _state->dynastyFilter())
        chips.append({caption("dynasty", I18nExtra::era(code, *v)), [this] { _state->setDynastyFilter(std::nullopt); }});
    if (const auto &v = _state->authorFilter())
        chips.append({caption("author", *v), [this] { _state->setAuthorFilter(std::nullopt); }});
    if (const auto &v = _state->themeFilter())
        chips.append({caption("theme", I18nExtra::theme(code, *v)), [this] { _state->setThemeFilter(std::nullopt); }});
    if (const auto &v = _state->emotionFilter())
        chips.append({caption("emotion", I18nExtra::emotion(code, *v)), [this] { _state->setEmotionFilter(std::nullopt); }});

    QString shown;
    for (const Chip &chip : std::as_const(chips))
        shown += chip.text + QLatin1Char('\n');
    _filterChips->setVisible(!chips.isEmpty());
    if (shown == _shownFilterChips)
        return;
    _shownFilterChips = shown;
    for (QAbstractButton *old : _filterChips->findChildren<QAbstractButton *>(Qt::FindDirectChildrenOnly)) {
        _filterChips->layout()->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    auto add = [this](const QString &text, std::function<void()> action) {
        auto *button = new QToolButton(_filterChips);
        button->setText(QString(text).replace(QLatin1Char('&'), QStringLiteral("&&")));
        QFont font = button->font();
        font.setPixelSize(11);
        button->setFont(font);
        connect(button, &QToolButton::clicked, this, std::move(action));
        _filterChips->layout()->addWidget(button);
        button->show();
    };
    for (const Chip &chip : std::as_const(chips))
        add(chip.text + QStringLiteral("  ✕"), chip.remove);
    if (!chips.isEmpty())
        add(I18nExtra::t(code, QStringLiteral("clearFilters")), [this] { _state->_clearCategoryFilters(); });
}

void LibrarySidebar::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    // A one-pixel line on the edge that faces the workspace.
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Mid));
    const int x = layoutDirection() == Qt::RightToLeft ? 0 : width() - 1;
    painter.drawLine(x, 0, x, height());
}

} // namespace verso
