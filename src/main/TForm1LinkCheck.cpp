#include "main/TForm1.h"

#include "controls/ApplicationError.h"
#include "controls/QtText.h"
#include "lang/LangValue.h"
#include "lang/LanguageKeys.h"
#include "linkcheck/CollectionLinks.h"
#include "main/LinkCheckProgress.h"
#include "main/LinkCheckResults.h"

#include <QMenu>

// Checking links: the two Edit commands, the progress window while a check runs, and the
// results window when it is done.

void TForm1::connectLinkCheckCommands()
{
    a_links_check = new QAction(this);
    a_links_check->setObjectName(QStringLiteral("a_links_check"));
    a_links_checkall = new QAction(this);
    a_links_checkall->setObjectName(QStringLiteral("a_links_checkall"));
    pv_edit->addSeparator();
    pv_edit->addAction(a_links_check);
    pv_edit->addAction(a_links_checkall);
    connect(a_links_check, &QAction::triggered, this, ReportErrors([this] { a_links_checkExecute(); }));
    connect(a_links_checkall, &QAction::triggered, this, ReportErrors([this] { a_links_checkallExecute(); }));
}

void TForm1::applyLinkCheckTexts(const LanguageTable& language)
{
    for (const char* key : language_keys::kLinkCheckTexts)
        m_keptTexts[key] = language.Value(key);
    a_links_check->setText(toQString(language.Value("MEditCheckLinks")));
    a_links_checkall->setText(toQString(language.Value("MEditCheckAllLinks")));
}

void TForm1::updateLinkCheckActions()
{
    // Asked before the actions exist too, while the window is being made.
    if (!a_links_check)
        return;
    // One check at a time; its progress window is the place to follow or stop it.
    const bool idle = m_linkCheckProgress.isNull();
    const bool category = TreeView->Selected() != nullptr;
    if (a_links_check->isEnabled() != (idle && category))
        a_links_check->setEnabled(idle && category);
    if (a_links_checkall->isEnabled() != idle)
        a_links_checkall->setEnabled(idle);
}

void TForm1::a_links_checkExecute()
{
    if (TTovTreeNode* category = TreeView->Selected())
        startLinkCheck(category);
}

void TForm1::a_links_checkallExecute()
{
    startLinkCheck(nullptr);
}

void TForm1::startLinkCheck(TTovTreeNode* category)
{
    if (!m_linkCheckProgress.isNull()) {
        m_linkCheckProgress->activateWindow();
        return;
    }
    auto* progress =
        new LinkCheckProgress(this, linkcheck::CollectLinks(TreeView->Items(), category), LinkCheckOptions);
    m_linkCheckProgress = progress;
    connect(progress, &LinkCheckProgress::checked, this,
            ReportErrors([this](const std::vector<linkcheck::CollectionLink>& links,
                                const std::vector<linkcheck::LinkResult>& results) {
                // The answer of an earlier check is out of date now.
                if (!m_linkCheckResults.isNull())
                    m_linkCheckResults->close();
                auto* window = new LinkCheckResults(this, links, results);
                m_linkCheckResults = window;
                window->show();
            }));
    progress->show();
    progress->start();
}

LinkCheckProgress* TForm1::LinkCheckProgressWindow() const
{
    return m_linkCheckProgress.data();
}

LinkCheckResults* TForm1::LinkCheckResultsWindow() const
{
    return m_linkCheckResults.data();
}
