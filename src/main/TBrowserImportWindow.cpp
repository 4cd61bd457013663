/*
 * A dialog that lists browser profiles to import bookmarks from, one row each with the browser,
 * the profile and the bookmark count. SetProfiles fills the list and makes the first readable
 * profile current. Rows whose count is negative show the unreadable text and are disabled, so
 * Chosen never returns them. The OK button follows Chosen, and activating a readable row accepts
 * the dialog.
 */
#include "main/TBrowserImportWindow.h"

#include "controls/QtText.h"

#include <QHeaderView>
#include <QPushButton>

TBrowserImportWindow::TBrowserImportWindow(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    // The browser and count columns fit their text; the profile column takes the spare width.
    lvProfiles->header()->setStretchLastSection(false);
    lvProfiles->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    lvProfiles->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    lvProfiles->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    connect(bbButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(bbButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // OK is enabled only while the current row is a readable profile.
    connect(lvProfiles, &QTreeWidget::currentItemChanged, this, [this] { updateButtons(); });
    // Activation, by double-click or Enter, accepts only on a readable row.
    connect(lvProfiles, &QTreeWidget::itemActivated, this, [this] {
        if (Chosen() >= 0)
            accept();
    });
    updateButtons();
}

void TBrowserImportWindow::ApplyLanguage(const std::function<std::string(const char*)>& text,
                                         const std::string& title)
{
    setWindowTitle(toQString(title));
    lvProfiles->setHeaderLabels({toQString(text("BrowserColumn")), toQString(text("ProfileColumn")),
                                 toQString(text("BookmarksColumn"))});
    stNoProfiles->setText(toQString(text("NoBrowserProfiles")));
    bbButtons->button(QDialogButtonBox::Cancel)->setText(toQString(text("Cancel")));
    // This text is kept for rows set later, and the rows already listed are rebuilt below so they
    // show it too.
    m_unreadable = text("ProfileUnreadable");
    // m_profiles is moved into the parameter and moved back, which refills the list with the new
    // texts; the current row returns to the first readable profile.
    SetProfiles(std::move(m_profiles));
}

void TBrowserImportWindow::SetProfiles(std::vector<exchange::BrowserProfile> profiles)
{
    m_profiles = std::move(profiles);
    lvProfiles->clear();
    for (const exchange::BrowserProfile& profile : m_profiles) {
        auto* item = new QTreeWidgetItem(lvProfiles);
        item->setText(0, toQString(profile.browser));
        item->setText(1, toQString(profile.profile));
        // A negative count means the bookmarks could not be read.
        item->setText(2, profile.count < 0 ? toQString(m_unreadable) : QString::number(profile.count));
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        item->setToolTip(1, toQString(profile.path));
        if (profile.count < 0)
            item->setFlags(item->flags() & ~(Qt::ItemIsSelectable | Qt::ItemIsEnabled));
    }
    // With no profiles, the no-profiles message takes the list's place.
    lvProfiles->setVisible(!m_profiles.empty());
    stNoProfiles->setVisible(m_profiles.empty());
    // The first readable profile becomes current. When none is readable, no row is current and OK
    // stays disabled.
    for (int i = 0; i < static_cast<int>(m_profiles.size()); ++i) {
        if (m_profiles[static_cast<std::size_t>(i)].count >= 0) {
            Choose(i);
            break;
        }
    }
    updateButtons();
}

int TBrowserImportWindow::Chosen() const
{
    const QTreeWidgetItem* item = lvProfiles->currentItem();
    // Gives -1 for no current row or for a disabled one.
    if (!item || !(item->flags() & Qt::ItemIsEnabled))
        return -1;
    // Rows are top-level items in the order of m_profiles, so the row's index is the profile's
    // index.
    return lvProfiles->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item));
}

void TBrowserImportWindow::Choose(int index)
{
    lvProfiles->setCurrentItem(lvProfiles->topLevelItem(index));
}

void TBrowserImportWindow::updateButtons()
{
    bbButtons->button(QDialogButtonBox::Ok)->setEnabled(Chosen() >= 0);
}
