#include "SetupWindow.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QWindow>
#include <QtMath>

#include <xcb/xcb.h>

namespace Morvane {

namespace {

constexpr int kNameColumn = 0;
constexpr int kValueColumn = 1;
// The saved-values file keeps 4095 bytes of a value; this many characters of up to three
// UTF-8 bytes each always fit.
constexpr int kMaxValueLength = 1365;

constexpr const char* kLook = R"(
QTableWidget {
    background: #ffffff;
    alternate-background-color: #f3f6f9;
    gridline-color: #e2e7ed;
    color: #1f2933;
    border: none;
    selection-background-color: #d9e9f8;
    selection-color: #1f2933;
    outline: 0;
}
QTableView::item { border: 0 solid transparent; padding-left: 9px; padding-right: 9px; }
QHeaderView::section {
    background: #e9eef3;
    color: #3e4c59;
    padding: 0 10px;
    border: none;
    border-right: 1px solid #d5dde5;
    border-bottom: 1px solid #c8d2dc;
}
QLineEdit {
    border: 1px solid #4a90d9;
    padding: 0 9px;
    background: #ffffff;
    selection-background-color: #4a90d9;
}
QLabel#prompt { color: #7b8794; }
)";

QString Text(const std::string& utf8)
{
    return QString::fromStdString(utf8);
}

// The value editor, held to what the saved-values file keeps.
class ValueDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = dynamic_cast<QLineEdit*>(editor))
            line->setMaxLength(kMaxValueLength);
        return editor;
    }
};

}  // namespace

// The list, which takes the keyboard when clicked: Qt asks a foreign parent for it through
// XEmbed, which a host's page does not speak. The host takes it back with its next click (or
// hides the page), and Qt's value editor then ends its edit as Enter does.
class CSetupList : public QTableWidget {
public:
    using QTableWidget::QTableWidget;

    void CommitEditor()
    {
        if (state() != EditingState)
            return;
        // The editor is a value's, whichever cell is current: a click on a name edits its value.
        for (int row = 0; row < rowCount(); ++row) {
            if (QWidget* editor = indexWidget(model()->index(row, kValueColumn))) {
                commitData(editor);
                closeEditor(editor, QAbstractItemDelegate::NoHint);
                return;
            }
        }
    }

protected:
    // On every click, whatever Qt takes for the active window: Qt may count the window
    // active from its start while the keyboard only follows the pointer, which then leaves
    // unnoticed, and what is typed stays in an editor that nothing ends.
    void mousePressEvent(QMouseEvent* event) override
    {
        xcb_connection_t* connection = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
        xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, static_cast<xcb_window_t>(winId()), XCB_CURRENT_TIME);
        xcb_flush(connection);
        QTableWidget::mousePressEvent(event);
    }
};

std::unique_ptr<CSetupWindow> CSetupWindow::Open(SetupPage page, QSize size)
{
    std::unique_ptr<QWindow> pageWindow(QWindow::fromWinId(page.window));
    if (!pageWindow)
        return nullptr;
    return std::unique_ptr<CSetupWindow>(new CSetupWindow(std::move(page), std::move(pageWindow), size));
}

CSetupWindow::CSetupWindow(SetupPage page, std::unique_ptr<QWindow> pageWindow, QSize size)
    : page_(std::move(page)), pageWindow_(std::move(pageWindow)), list_(std::make_unique<CSetupList>())
{
    QTableWidget& list = *list_;
    list.setStyleSheet(kLook);
    list.setColumnCount(2);
    list.setHorizontalHeaderLabels({Text(page_.nameTitle), Text(page_.valueTitle)});
    list.horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    list.horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    list.horizontalHeader()->setHighlightSections(false);
    list.horizontalHeader()->setFixedHeight(kSetupHeaderHeight);
    list.verticalHeader()->hide();
    list.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    list.verticalHeader()->setDefaultSectionSize(kSetupRowHeight);
    list.setAlternatingRowColors(true);
    list.setShowGrid(true);
    list.setWordWrap(false);
    list.setTextElideMode(Qt::ElideRight);
    list.setSelectionMode(QAbstractItemView::SingleSelection);
    list.setSelectionBehavior(QAbstractItemView::SelectRows);
    list.setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    list.setItemDelegateForColumn(kValueColumn, new ValueDelegate(&list));
    list.setFrameShape(QFrame::NoFrame);
    Fill();

    if (page_.vars.empty()) {
        auto* prompt = new QLabel(Text(page_.emptyPrompt));
        prompt->setObjectName(QStringLiteral("prompt"));
        prompt->setAlignment(Qt::AlignCenter);
        auto* layout = new QVBoxLayout(list.viewport());
        layout->addWidget(prompt);
    }

    // A click anywhere on a row edits its value: the value column says so in its title.
    QObject::connect(&list, &QTableWidget::cellClicked, [this](int row, int) {
        list_->editItem(list_->item(row, kValueColumn));
    });
    QObject::connect(&list, &QTableWidget::itemChanged, [this](QTableWidgetItem* item) {
        if (!filling_ && item->column() == kValueColumn)
            OnEdited(item->row(), item->text().toStdString());
    });

    // The X window must exist before it can go into the page.
    list.winId();
    list.windowHandle()->setParent(pageWindow_.get());
    Resize(size);
    list.show();
}

CSetupWindow::~CSetupWindow() = default;

void CSetupWindow::Fill()
{
    filling_ = true;
    list_->setRowCount(static_cast<int>(page_.vars.size()));
    for (int row = 0; row < list_->rowCount(); ++row) {
        const UserVar& var = page_.vars[static_cast<std::size_t>(row)];
        const QString tip = var.description.empty() ? Text(var.name) : Text(var.name + ": " + var.description);
        auto* name = new QTableWidgetItem(Text(var.description.empty() ? var.name : var.description));
        name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        name->setToolTip(tip);
        auto* value = new QTableWidgetItem(Text(var.value));
        value->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
        value->setToolTip(tip);
        list_->setItem(row, kNameColumn, name);
        list_->setItem(row, kValueColumn, value);
    }
    filling_ = false;
}

void CSetupWindow::Resize(QSize size)
{
    // X sizes are device pixels, Qt places windows in its scaled ones (QT_SCALE_FACTOR, a
    // high-density screen). Rounded up, so that a scaled window still covers the page.
    const qreal ratio = list_->devicePixelRatioF();
    list_->setGeometry(0, 0, qCeil(size.width() / ratio), qCeil(size.height() / ratio));
}

void CSetupWindow::ShowValues(const VarValues& values)
{
    filling_ = true;
    for (int row = 0; row < list_->rowCount(); ++row) {
        UserVar& var = page_.vars[static_cast<std::size_t>(row)];
        const auto found = values.find(var.name);
        if (found == values.end() || found->second == var.value)
            continue;
        var.value = found->second;
        list_->item(row, kValueColumn)->setText(Text(var.value));
    }
    filling_ = false;
}

void CSetupWindow::CommitEdit()
{
    list_->CommitEditor();
}

void CSetupWindow::OnEdited(int row, const std::string& value)
{
    UserVar& var = page_.vars[static_cast<std::size_t>(row)];
    if (var.value == value)
        return;
    var.value = value;
    if (page_.edited)
        page_.edited(var.name, value);
}

}  // namespace Morvane
