#include "controls/ModalQuestions.h"

#include "controls/QtText.h"
#include "platform/Text.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

void ModalQuestions::reportBox(const std::string& caption, const std::string& text, const ReportTable& table)
{
    std::string joined;
    platform::AppendText(joined, text);
    for (const std::vector<std::string>& row : table.rows) {
        platform::AppendText(joined, "\r\n");
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (i > 0)
                platform::AppendText(joined, " - ");
            platform::AppendText(joined, row[i]);
        }
    }
    messageBox(nullptr, caption, joined, MessageButtons::Ok, MessageIcon::None);
}

void QtModalQuestions::reportBox(const std::string& caption, const std::string& text,
                                 const ReportTable& table)
{
    QDialog box(QApplication::activeWindow());
    box.setWindowTitle(toQString(caption));
    auto* layout = new QVBoxLayout(&box);
    auto* message = new QLabel(toQString(text), &box);
    message->setWordWrap(true);
    message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(message);

    QTreeWidget* list = nullptr;
    if (!table.rows.empty()) {
        list = new QTreeWidget(&box);
        list->setObjectName(QStringLiteral("reportList"));
        list->setRootIsDecorated(false);
        list->setUniformRowHeights(true);
        list->setAlternatingRowColors(true);
        list->setSelectionBehavior(QAbstractItemView::SelectRows);
        list->setColumnCount(static_cast<int>(table.columns.size()));
        QStringList titles;
        for (const std::string& column : table.columns)
            titles << toQString(column);
        list->setHeaderLabels(titles);
        QList<QTreeWidgetItem*> items;
        items.reserve(static_cast<qsizetype>(table.rows.size()));
        for (const std::vector<std::string>& row : table.rows) {
            auto* item = new QTreeWidgetItem;
            for (std::size_t i = 0; i < row.size(); ++i) {
                item->setText(static_cast<int>(i), toQString(row[i]));
                item->setToolTip(static_cast<int>(i), item->text(static_cast<int>(i)));
            }
            items << item;
        }
        list->addTopLevelItems(items);
        for (int column = 0; column + 1 < list->columnCount(); ++column) {
            list->resizeColumnToContents(column);
            list->setColumnWidth(column, std::min(list->columnWidth(column), 320));
        }
        layout->addWidget(list, 1);
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &box);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    layout->addWidget(buttons);

    // However many rows there are, the box fits on the screen: the list scrolls.
    const QScreen* screen =
        box.parentWidget() ? box.parentWidget()->screen() : QGuiApplication::primaryScreen();
    const QRect room = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    if (list) {
        const int rowHeight = std::max(list->sizeHintForRow(0), 16);
        const int wanted = list->header()->sizeHint().height() +
                           rowHeight * static_cast<int>(table.rows.size()) + 2 * list->frameWidth() + 4;
        list->setMinimumHeight(std::min(wanted, std::max(room.height() / 2, 4 * rowHeight)));
        box.resize(std::min(860, room.width() * 9 / 10), box.sizeHint().height());
        box.setMaximumHeight(room.height() * 9 / 10);
        list->setFocus();
    } else {
        // As tall as the text needs at that width: no empty band around it.
        const int width = std::min(520, room.width() * 9 / 10);
        box.resize(width,
                   layout->hasHeightForWidth() ? layout->heightForWidth(width) : box.sizeHint().height());
    }
    box.exec();
}
