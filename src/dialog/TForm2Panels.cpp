#include "dialog/TForm2.h"

#include "controls/ModalQuestions.h"
#include "controls/QtText.h"
#include "controls/TIconSet.h"
#include "controls/TImageList.h"
#include "model/CollectionDocument.h"
#include "model/DocumentCommands.h"
#include "main/Globals.h"
#include "main/TForm1.h"
#include "model/CategoryPath.h"
#include "model/LinkDuplicates.h"
#include "model/LinkPrefix.h"
#include "settings/SettingsStore.h"

#include <QPixmap>

namespace {

// The about text, scrolled line by line.
const char* const kAboutLines[] = {
    "Программа для систематизирования ссылок.",
    "Я понимаю, что таких программ сейчас навалом,",
    "но такой, чтобы меня удовлетворила полностью,",
    "к сожалению, не нашлось. Пришлось писать свою. :)",
};

void setTextColour(QWidget* control, const QColor& colour)
{
    QPalette palette = control->palette();
    palette.setColor(QPalette::WindowText, colour);
    control->setPalette(palette);
}

} // namespace

void TForm2::FormCreate()
{
    for (int i = 0; i < static_cast<int>(SettingsFlagCount); ++i)
        flagControl(i)->setChecked(SettingsFlagInitial(static_cast<SettingsFlag>(i)));
    Mask->setText(toQString(SettingsMaskInitial));
    cbCFilesClick();
    // The caption sits on the frame line, as the panel's places assume, not above the frame.
    const QString groupStyle =
        QStringLiteral("QGroupBox { border: 1px solid palette(mid); border-radius: 2px; margin-top: 6px; }"
                       "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; left: "
                       "6px; top: -1px; }");
    gbSetControls->setStyleSheet(groupStyle);
    gbRun->setStyleSheet(groupStyle);

    QFont bold = bUpdate->font();
    bold.setBold(true);
    bUpdate->setFont(bold);
    bUpdate->setText(toQString("Кламбир v1.4"));
    setTextColour(bUpdate, Qt::black);
    bUpdate->SetHighlightColor(QColor(128, 0, 128));
    bUpdate->SetURL(PELVOR_UPDATE_URL);
    bMail2Author->SetHighlightColor(Qt::blue);
    bMail2Author->SetURL(std::string("mailto:") + PELVOR_AUTHOR_MAIL);
    bHome->SetHighlightColor(Qt::blue);
    bHome->SetURL(PELVOR_HOME_URL);

    QPalette frame = Panel->palette();
    frame.setColor(QPalette::Window, Qt::black);
    Panel->setPalette(frame);
    // The program's picture, built into the program with its icon.
    Image->setPixmap(QPixmap(QStringLiteral(":/pictures/pelvor.jpg")));

    TStringList lines;
    for (const char* line : kAboutLines)
        lines.Add(line);
    // The box is narrower than some lines in some fonts and at some scales; those are broken
    // rather than squeezed over each other.
    TovScrollText->SetWordWrap(true);
    TovScrollText->SetItems(lines);
    TovScrollText->SetStepSize(12);
    TovScrollText->SetDelay(50);
    setTextColour(TovScrollText, Qt::black);

    ImageView->setViewMode(QListView::ListMode);
    ImageView->setFlow(QListView::LeftToRight);
    ImageView->setWrapping(true);
    ImageView->setResizeMode(QListView::Adjust);
    ImageView->setIconSize(QSize(16, 16));
    ImageView->setSelectionMode(QAbstractItemView::SingleSelection);
    if (Form1) {
        // The icons loaded at start, once: the view does not follow later changes.
        int widest = 0;
        const TIconSet& icons = *Form1->Icons;
        for (int i = 0; i < icons.Count(); ++i) {
            const QString name = toQString(icons.Name(i));
            widest = std::max(widest, ImageView->fontMetrics().horizontalAdvance(name));
            ImageView->addItem(new QListWidgetItem(QIcon(icons.Images()->Image(i)), name));
        }
        // Columns as wide as the longest name, so every name shows whole.
        ImageView->setGridSize(QSize(widest + ImageView->iconSize().width() + 14, 18));
    }
}

bool TForm2::applyPrefix()
{
    const std::string address = fromQString(eAddress->text());
    eAddress->setText(toQString(AddressWithPrefix(address)));
    return address.empty();
}

TTovTreeNode* TForm2::chosenCategory() const
{
    const int index = cbCategory->currentIndex();
    if (!Form1 || index < 0 || index >= Form1->TreeView->Items().Count())
        return nullptr;
    return Form1->TreeView->Items()[index];
}

// Right after setup the collection has no category to file into: the first link makes one,
// named as the category list showed it, last among the top-level categories and without icon.
TTovTreeNode* TForm2::categoryForFirstLink()
{
    if (!Form1 || Form1->TreeView->Items().Count() != 0 || cbCategory->currentIndex() != 0)
        return nullptr;
    auto add = std::make_unique<InsertCategoryCommand>(nullptr, fromQString(cbCategory->itemText(0)), "", -1);
    const InsertCategoryCommand* made = add.get();
    Document().Execute(std::move(add));
    return made->Node();
}

// With no category to file into, the link stays in the dialog and the user is told to choose
// one; nothing typed is lost.
bool TForm2::reportNoCategory()
{
    const std::string text = Form1 ? Form1->KeptText("CategoryRequired") : std::string();
    modalQuestions().messageBox(this, fromQString(windowTitle()), text, MessageButtons::Ok,
                                MessageIcon::None);
    cbCategory->setFocus();
    return false;
}

void TForm2::showSameLink()
{
    const std::string address = fromQString(eAddress->text());
    std::optional<TLinkPlace> same;
    if (Form1 && !address.empty() && PanelLink->isVisibleTo(this)) {
        TLinkPlace changed;
        if (m_applyHandler == &TForm2::ApplyMod)
            changed = {Form1->TreeView->Selected(), Form1->ListView->SelectedLink()};
        same = Form1->FiledSameLink(address, changed);
    }
    if (!same) {
        stSameLink->hide();
        stSameLink->clear();
        return;
    }
    // Each piece is decoded on its own before they are joined.
    QString line = toQString(Form1->KeptText("SameLinkFiled"));
    const qsizetype at = line.indexOf(QStringLiteral("%s"));
    if (at >= 0)
        line.replace(at, 2, toQString(CategoryPath(same->category)));
    stSameLink->setText(line + u' ' + toQString(same->category->LinkAddresses()[same->link]));
    stSameLink->show();
}

void TForm2::ApplyLink(QObject*)
{
    const bool wasEmpty = applyPrefix();
    if (!wasEmpty) {
        // The category the first link makes and the link are one step.
        DocumentMacro step(Document(), "StepAddLink");
        TTovTreeNode* category = chosenCategory();
        if (!category)
            category = categoryForFirstLink();
        if (!category) {
            reportNoCategory();
            return;
        }
        Document().Execute(std::make_unique<AddLinkCommand>(category, -1, fromQString(eAddress->text()), Description()));
        Form1->TreeView->SetSelected(category);
    }
    if (Form1)
        Form1->TreeViewClick(bApply);
    bCancelClick();
}

void TForm2::ApplyMod(QObject* sender)
{
    const bool wasEmpty = applyPrefix();
    if (!wasEmpty) {
        TTovTreeNode* source = Form1 ? Form1->TreeView->Selected() : nullptr;
        const int link = Form1 ? Form1->ListView->SelectedLink() : -1;
        TTovTreeNode* target = chosenCategory();
        if (!target) {
            reportNoCategory();
            return;
        }
        if (!source || link < 0 || link >= source->LinkCount()) {
            // No link to change: the text is filed as a new link rather than dropped.
            ApplyLink(sender);
            return;
        }
        const std::string address = fromQString(eAddress->text());
        const std::string description = Description();
        if (target == source) {
            Document().Execute(std::make_unique<EditLinkCommand>(source, link, address, description));
        } else {
            Document().Execute(
                std::make_unique<MoveLinkToCategoryCommand>(source, link, target, address, description));
            Form1->TreeView->SetSelected(target);
        }
    } else {
        // An emptied address changes no link, but counts as a change all the same.
        Document().MarkModified();
    }
    if (Form1)
        Form1->TreeViewClick(bApply);
    bCancelClick();
}

void TForm2::ApplyImage(QObject*)
{
    const QList<QListWidgetItem*> chosen = ImageView->selectedItems();
    if (chosen.isEmpty())
        return;
    const int index = ImageView->row(chosen.front());
    TTovTreeNode* category = Form1 ? Form1->TreeView->Selected() : nullptr;
    if (category && index < Form1->Icons->Count())
        Document().Execute(std::make_unique<CategoryIconCommand>(category, Form1->Icons->Name(index), index));
    bCancelClick();
}
