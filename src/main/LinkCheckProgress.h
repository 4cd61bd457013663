#pragma once

#include "linkcheck/CollectionLinks.h"
#include "linkcheck/LinkChecker.h"

#include <QDialog>

#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;
class TForm1;

// The window that shows a link check under way: how many links are done of how many, the
// address being checked, and Cancel. It does not hold the main window up; when the check ends
// it hands the results on and closes.
class LinkCheckProgress : public QDialog
{
    Q_OBJECT

public:
    LinkCheckProgress(TForm1* form, std::vector<linkcheck::CollectionLink> links,
                      const linkcheck::CheckOptions& options);

    void start();
    // Stops the check: nothing is reported and the collection stays as it is.
    void cancelCheck();

    QLabel* countLabel() const { return m_count; }
    QLabel* addressLabel() const { return m_address; }
    QPushButton* cancelButton() const { return m_cancel; }
    const linkcheck::LinkChecker& checker() const { return m_checker; }

Q_SIGNALS:
    // The check is done; every link has its result, position for position.
    void checked(const std::vector<linkcheck::CollectionLink>& links,
                 const std::vector<linkcheck::LinkResult>& results);

protected:
    void reject() override;

private:
    void showCount();

    TForm1* m_form;
    std::vector<linkcheck::CollectionLink> m_links;
    std::vector<linkcheck::LinkResult> m_results;
    linkcheck::LinkChecker m_checker;
    QLabel* m_count;
    QProgressBar* m_bar;
    QLabel* m_address;
    QPushButton* m_cancel;
};
