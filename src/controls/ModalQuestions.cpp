#include "controls/ModalQuestions.h"

#include "controls/QtText.h"
#include "controls/WindowLook.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>

namespace {

ModalQuestions* g_replacement = nullptr;

QMessageBox::StandardButtons standardButtons(MessageButtons buttons)
{
    switch (buttons) {
    case MessageButtons::Ok:
        return QMessageBox::Ok;
    case MessageButtons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case MessageButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case MessageButtons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

// A pattern as the file system of this machine needs it: "*.*" means every file, and an
// extension matches in either case, as it does on Windows.
QString qtPatterns(const std::string& pattern)
{
    QStringList result;
    for (const QString& part : toQString(pattern).split(u';', Qt::SkipEmptyParts)) {
        const QString p = part.trimmed();
        if (p == u"*.*") {
            result << QStringLiteral("*");
            continue;
        }
        result << p;
        if (p.toLower() != p)
            result << p.toLower();
        if (p.toUpper() != p)
            result << p.toUpper();
    }
    result.removeDuplicates();
    return result.join(u' ');
}

} // namespace

ModalQuestions& modalQuestions()
{
    static QtModalQuestions qtQuestions;
    return g_replacement ? *g_replacement : qtQuestions;
}

ModalQuestions* setModalQuestions(ModalQuestions* questions)
{
    ModalQuestions* previous = g_replacement;
    g_replacement = questions;
    return previous;
}

void showErrorMessage(const std::string& message)
{
    modalQuestions().messageBox(nullptr, "Кламбир", message, MessageButtons::Ok, MessageIcon::Error);
}

QString qtFileFilter(const std::string& filter)
{
    QStringList entries;
    std::size_t start = 0;
    while (start <= filter.size() && !filter.empty()) {
        const std::size_t bar = filter.find('|', start);
        if (bar == std::string::npos)
            break;
        const std::size_t end = filter.find('|', bar + 1);
        const std::string name = filter.substr(start, bar - start);
        const std::string pattern =
            filter.substr(bar + 1, end == std::string::npos ? std::string::npos : end - bar - 1);
        entries << toQString(name) + QStringLiteral(" (") + qtPatterns(pattern) + u')';
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return entries.join(QStringLiteral(";;"));
}

MessageAnswer QtModalQuestions::messageBox(QWidget* owner, const std::string& caption,
                                           const std::string& text, MessageButtons buttons,
                                           MessageIcon icon)
{
    QMessageBox box(icon == MessageIcon::Error ? QMessageBox::Critical : QMessageBox::NoIcon,
                    toQString(caption), toQString(text), standardButtons(buttons), owner);
    // A message's names (a file, a folder, an address) can be selected and copied.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    switch (box.exec()) {
    case QMessageBox::Ok:
        return MessageAnswer::Ok;
    case QMessageBox::Yes:
        return MessageAnswer::Yes;
    case QMessageBox::No:
        return MessageAnswer::No;
    default:
        return buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Cancel;
    }
}

std::optional<std::string> QtModalQuestions::inputBox(const std::string& caption,
                                                      const std::string& prompt,
                                                      const std::string& value)
{
    const std::unique_ptr<QInputDialog> box =
        makeInputBox(QApplication::activeWindow(), caption, prompt, value);
    if (box->exec() != QDialog::Accepted)
        return std::nullopt;
    return fromQString(box->textValue());
}

std::unique_ptr<QInputDialog> makeInputBox(QWidget* owner, const std::string& caption,
                                           const std::string& prompt, const std::string& value)
{
    auto box = std::make_unique<QInputDialog>(owner);
    box->setWindowTitle(toQString(caption));
    box->setLabelText(toQString(prompt));
    box->setInputMode(QInputDialog::TextInput);
    box->setTextEchoMode(QLineEdit::Normal);
    box->setTextValue(toQString(value));
    // Wide enough for its title: the box's title is the command's name. The entry holds the
    // width, since the box's own layout decides the box's least size.
    const int width = TitleWidth(box.get());
    box->setMinimumWidth(width);
    if (auto* entry = box->findChild<QLineEdit*>()) {
        const QMargins margins = box->layout() ? box->layout()->contentsMargins() : QMargins();
        entry->setMinimumWidth(width - margins.left() - margins.right());
    }
    return box;
}

std::optional<std::string> QtModalQuestions::fileDialog(const FileDialogOptions& options)
{
    QFileDialog dialog(QApplication::activeWindow(), toQString(options.title),
                       toQString(options.initialFolder));
    dialog.setNameFilter(qtFileFilter(options.filter));
    if (options.mode == FileDialogMode::Open) {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix(toQString(options.defaultExtension));
    }
    if (!options.fileName.empty())
        dialog.selectFile(toQString(options.fileName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return fromQString(dialog.selectedFiles().constFirst());
}

int QtModalQuestions::choiceBox(const std::string& caption, const std::string& text,
                                const std::vector<std::string>& buttons)
{
    QMessageBox box(QMessageBox::NoIcon, toQString(caption), toQString(text), QMessageBox::NoButton,
                    QApplication::activeWindow());
    std::vector<QAbstractButton*> added;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const bool last = i + 1 == buttons.size();
        added.push_back(box.addButton(toQString(buttons[i]), last ? QMessageBox::RejectRole
                                                                  : QMessageBox::AcceptRole));
    }
    if (!added.empty())
        box.setEscapeButton(added.back());
    box.exec();
    for (std::size_t i = 0; i < added.size(); ++i)
        if (box.clickedButton() == added[i])
            return static_cast<int>(i);
    return buttons.empty() ? 0 : static_cast<int>(buttons.size()) - 1;
}
