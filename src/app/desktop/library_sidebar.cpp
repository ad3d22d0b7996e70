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
    _search->setClearButtonEnabled(true);
    _search->setObjectName(QStringLiteral("searchField"));
    connect(_search, &QLineEdit::textEdited, this, [this](const QString &text) { _state->_onSearchChanged(text); });
    // The clear button changes the text without an edit signal.
    connect(_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (text.isEmpty() && !_state->searchText().isEmpty())
            _state->_onSearchChanged(QString());
    });
    column->addWidget(_search);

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
    for (QAbstractButton *chip : _eras->buttons()) {
        const QString era = chip->property("era").toString();
        // "&" would mark a shortcut in a button's text ("Qin & Han").
        chip->setText(I18nExtra::era(locale.code, era).replace(QLatin1Char('&'), QStringLiteral("&&")));
        chip->setChecked(era == _state->eraFilter());
    }
    _model->refresh();
    const int position = _state->currentFilteredPosition();
    if (position >= 0)
        _list->scrollTo(_model->index(position), QAbstractItemView::EnsureVisible);
    _footer->setText(ServiceEndpoints::hostName() % QStringLiteral(" · ")
                     % QString::number(_state->_filteredPoems().size()) % QLatin1Char('/')
                     % QString::number(total));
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
