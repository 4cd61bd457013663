/*
 * Runs one LinkChecker over the given links and shows its progress. The checker's signals feed
 * this window: checking shows the address, each linkChecked stores its result by index and updates
 * the count, and finished emits checked with all links and results, then closes the window. The
 * checker is a member, so it lives and dies with the window; start must be called once the caller
 * has connected to checked.
 */
#include "main/LinkCheckProgress.h"

#include "controls/ApplicationError.h"
#include "controls/QtText.h"
#include "main/TForm1.h"
#include "platform/Errors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

LinkCheckProgress::LinkCheckProgress(TForm1* form, std::vector<linkcheck::CollectionLink> links,
                                     const linkcheck::CheckOptions& options)
    : QDialog(form), m_form(form), m_links(std::move(links)), m_results(m_links.size()), m_checker(options),
      m_count(new QLabel(this)), m_bar(new QProgressBar(this)), m_address(new QLabel(this)),
      m_cancel(new QPushButton(this))
{
    setObjectName(QStringLiteral("LinkCheckProgress"));
    // With this, close() deletes the window and its checker with it.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setWindowTitle(toQString(form->KeptText("LinkCheckTitle")));
    m_count->setObjectName(QStringLiteral("lCount"));
    m_address->setObjectName(QStringLiteral("lAddress"));
    m_cancel->setObjectName(QStringLiteral("bCancel"));
    m_cancel->setText(toQString(form->KeptText("Cancel")));
    // The bar runs from zero to the number of links and shows how many are done.
    m_bar->setRange(0, static_cast<int>(m_links.size()));
    m_bar->setValue(0);
    m_bar->setTextVisible(false);
    // A long address is cut in the middle rather than widening the window.
    m_address->setMinimumWidth(420);
    // Plain text, so an address holding markup characters shows as typed.
    m_address->setTextFormat(Qt::PlainText);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_count);
    layout->addWidget(m_bar);
    layout->addWidget(m_address);
    layout->addLayout(buttons);

    connect(m_cancel, &QPushButton::clicked, this, &LinkCheckProgress::cancelCheck);
    connect(&m_checker, &linkcheck::LinkChecker::checking, this, [this](int index) {
        // The index matches m_links because start hands the addresses over in m_links order.
        const QString address = toQString(m_links[static_cast<std::size_t>(index)].address);
        // Eliding uses the label's width at this moment; a ten-thousand-character address still
        // fits in one line.
        m_address->setText(m_address->fontMetrics().elidedText(address, Qt::ElideMiddle, m_address->width()));
    });
    connect(&m_checker, &linkcheck::LinkChecker::linkChecked, this,
            [this](int index, const linkcheck::LinkResult& result) {
                // showCount reads the done count from the checker rather than counting stored
                // results.
                m_results[static_cast<std::size_t>(index)] = result;
                showCount();
            });
    connect(&m_checker, &linkcheck::LinkChecker::finished, this, ReportErrors([this] {
        // The vectors passed are this window's members and close() follows, so a receiver must
        // copy what it keeps.
        Q_EMIT checked(m_links, m_results);
        close();
    }));
    // Shows zero done of the total before any result has come.
    showCount();
}

void LinkCheckProgress::start()
{
    std::vector<std::string> addresses;
    addresses.reserve(m_links.size());
    for (const auto& link : m_links)
        addresses.push_back(link.address);
    m_checker.start(addresses);
}

void LinkCheckProgress::showCount()
{
    std::string text = m_form->KeptText("LinkCheckProgress");
    // The kept text takes the done count first, then the total.
    text = formatMessage(text, static_cast<long long>(m_checker.done()));
    text = formatMessage(text, static_cast<long long>(m_links.size()));
    m_count->setText(toQString(text));
    m_bar->setValue(m_checker.done());
}

void LinkCheckProgress::cancelCheck()
{
    // The checker sends no signal after cancel, so checked is never emitted and the window closes
    // with nothing handed on.
    m_checker.cancel();
    close();
}

void LinkCheckProgress::reject()
{
    // Esc and the window's close box cancel as the button does.
    m_checker.cancel();
    QDialog::reject();
}
