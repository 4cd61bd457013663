#include "dialog/TForm2.h"

#include "controls/WindowLook.h"

#include <QBoxLayout>
#include <QGridLayout>

#include <algorithm>

// The panels lay out their controls so that every caption shows whole in the desktop's font and
// the chosen language. The designed sizes are the least a panel takes; the free strip along its
// bottom edge keeps the room where Cancel and Apply lie over the panel.

namespace {

// The strip under a panel's controls where the buttons lie: a button and 4 pixels either side.
constexpr int kButtonStrip = 28;

QVBoxLayout* columnOf(QWidget* parent, int left, int top, int right, int bottom)
{
    auto* column = new QVBoxLayout(parent);
    column->setContentsMargins(left, top, right, bottom);
    column->setSpacing(0);
    return column;
}

// A check box row of a group or panel: as high as the box needs, never less than designed.
void addBox(QBoxLayout* column, QWidget* box)
{
    box->setMinimumHeight(box->height());
    column->addWidget(box);
}

} // namespace

void TForm2::layOutPanels()
{
    for (QWidget* panel : {PanelLink, PanelOptions, PanelAbout, PanelImage})
        panel->setMinimumSize(panel->size());

    auto* link = new QGridLayout(PanelLink);
    link->setContentsMargins(8, 8, 8, kButtonStrip);
    link->setHorizontalSpacing(6);
    link->setVerticalSpacing(3);
    for (QLabel* label : {stCategory, stLink, stDesc})
        m_designedLabels.emplace_back(label, label->size());
    for (QWidget* field : {static_cast<QWidget*>(cbCategory), static_cast<QWidget*>(eAddress)})
        field->setMinimumWidth(field->width());
    eDesc->setMinimumWidth(eDesc->width());
    eDesc->setMinimumHeight(60);
    link->addWidget(stCategory, 0, 0);
    link->addWidget(cbCategory, 0, 1);
    link->addWidget(stLink, 1, 0);
    link->addWidget(eAddress, 1, 1);
    // Under the address, while it is the same link as one filed elsewhere: where that is.
    link->addWidget(stSameLink, 2, 1);
    stSameLink->hide();
    link->addWidget(stDesc, 3, 0, Qt::AlignTop);
    link->addWidget(eDesc, 3, 1);
    link->setColumnStretch(1, 1);
    link->setRowStretch(3, 1);

    QVBoxLayout* options = columnOf(PanelOptions, 8, 8, 8, kButtonStrip);
    addBox(options, cbControls);
    QVBoxLayout* controls = columnOf(gbSetControls, 8, 4, 8, 4);
    for (QWidget* box : {cbCHTTP, cbCFTP, cbCMail, cbCFiles})
        addBox(controls, box);
    auto* maskRow = new QHBoxLayout;
    maskRow->setContentsMargins(16, 1, 0, 0);
    Mask->setMinimumWidth(Mask->width());
    maskRow->addWidget(Mask);
    controls->addLayout(maskRow);
    options->addSpacing(2);
    options->addWidget(gbSetControls);
    options->addSpacing(7);
    QVBoxLayout* run = columnOf(gbRun, 8, 4, 8, 4);
    for (QWidget* box : {cbRAuto, cbRMin, cbROpen})
        addBox(run, box);
    options->addWidget(gbRun);
    options->addStretch();

    auto* about = new QHBoxLayout(PanelAbout);
    about->setContentsMargins(8, 8, 8, 8);
    about->setSpacing(31);
    Panel->setFixedSize(Panel->size());
    about->addWidget(Panel, 0, Qt::AlignTop);
    QVBoxLayout* aboutText = columnOf(nullptr, 0, 0, 0, 0);
    m_aboutText = aboutText;
    aboutText->setSpacing(7);
    for (QLabel* label :
         {static_cast<QLabel*>(bUpdate), static_cast<QLabel*>(bMail2Author), static_cast<QLabel*>(bHome)})
        m_designedLabels.emplace_back(label, label->size());
    aboutText->addWidget(bUpdate);
    auto* links = new QHBoxLayout;
    links->setSpacing(15);
    links->addWidget(bMail2Author);
    links->addStretch();
    links->addWidget(bHome);
    aboutText->addLayout(links);
    TovScrollText->setMinimumSize(TovScrollText->size());
    aboutText->addWidget(TovScrollText, 1);
    about->addLayout(aboutText, 1);
}

QSize TForm2::panelSize(QWidget* panel) const
{
    // A label is as large as designed, or as its caption needs.
    for (const auto& [label, designed] : m_designedLabels)
        label->setMinimumSize(designed.expandedTo(label->sizeHint()));
    QSize size = panel->minimumSize();
    if (QLayout* layout = panel->layout()) {
        // The strip under the controls keeps room for the buttons as tall as they are now.
        if (panel != PanelAbout) {
            const QMargins margins = layout->contentsMargins();
            layout->setContentsMargins(margins.left(), margins.top(), margins.right(), bCancel->height() + 8);
        } else if (m_aboutText) {
            // The picture may reach down beside the button; the scrolling text ends above it,
            // so that no letter runs under it.
            m_aboutText->setContentsMargins(0, 0, 0, bCancel->height());
        }
        layout->activate();
        size = size.expandedTo(layout->totalMinimumSize());
    }
    // The buttons under the panel and the window's title show whole too.
    size.setWidth(std::max({size.width(), TitleWidth(this), bCancel->width() + bApply->width() + 12}));
    return size;
}
