#pragma once

#include "main/DialogWindow.h"
#include "ui_TForm2.h"

#include <QDialog>

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

class QVBoxLayout;

// The multi-panel dialog: one modal window that shows one of four panels (link, options,
// about, icon chooser) with Cancel and Apply under it. Created once after the main window and
// only shown and hidden from then on. The options panel's controls are the program's settings
// while it runs. Handlers are split over several files: the window here, the panels' Apply
// handlers in TForm2Panels.cpp, the settings in TForm2Settings.cpp.
class TForm2 : public QDialog, public Ui::TForm2, public TDialogWindow
{
    Q_OBJECT

public:
    explicit TForm2(QWidget* parent = nullptr);
    ~TForm2() override;

    // The window.
    void FormCreate();
    void FormActivate();
    // True when the key was handled.
    bool FormKeyDown(int key, Qt::KeyboardModifiers shift);
    void bCancelClick();
    void ShowDialogPanel(QWidget* panel, bool showCancel, bool showApply);

    // The panels' Apply handlers; one of them is attached to bApply at each activation.
    void ApplyLink(QObject* sender);
    void ApplyMod(QObject* sender);
    void ApplyOptions(QObject* sender);
    void ApplyImage(QObject* sender);
    // Change handlers of the options panel.
    void cbCFilesClick();
    void cbRAutoClick();

    // The handler bApply runs now; empty while none is attached.
    using TApplyHandler = void (TForm2::*)(QObject*);
    TApplyHandler ApplyHandler() const { return m_applyHandler; }
    void bApplyClick();

    bool ModifyMode = false;

    // TDialogWindow
    void LoadSettings() override;
    // The same, reporting in one message the failures given with those of the settings key.
    void LoadSettings(std::vector<std::string> failures);
    void SaveSettings() override;
    bool RunMinimize() const override;
    bool OpenLastFile() const override;
    void ShowDialogPanel(TDialogPanel panel, bool showCancel, bool showApply) override;
    void SetCaption(const std::string& caption) override;
    std::string Address() const override;
    void SetAddress(const std::string& address) override;
    void SetDescription(const std::string& description) override;
    std::string Description() const;
    void SetModifyMode() override { ModifyMode = true; }
    bool ClipboardHook() const override;
    bool ClipboardHookHTTP() const override;
    bool ClipboardHookFTP() const override;
    bool ClipboardHookMailTo() const override;
    bool ClipboardHookFiles() const override;

    QWidget* PanelOf(TDialogPanel panel) const;

public Q_SLOTS:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void connectHandlers();
    // Lays out each panel's controls (TForm2Layout.cpp).
    void layOutPanels();
    // The size a panel takes: its designed size, or more where its captions or the window's
    // title need it.
    QSize panelSize(QWidget* panel) const;
    // Cancel and Apply as wide as their captions need, never less than designed.
    void fitButtons();
    void setTexts();
    void fillCategories();
    // The prefix rule of the link panel; true when the address field was empty before it.
    bool applyPrefix();
    // The category the link panel's list has chosen; none when nothing is chosen.
    class TTovTreeNode* chosenCategory() const;
    // The new category that takes the first link of an empty collection; none otherwise.
    class TTovTreeNode* categoryForFirstLink();
    bool reportNoCategory();
    // Shows under the address where the collection files the same link already, if it does
    // anywhere but in the link being changed (TForm2Panels.cpp).
    void showSameLink();
    QCheckBox* flagControl(int flag) const;
    void reportLoadFailures(const std::vector<std::string>& failures);
    std::string invalidMaskText(const std::string& mask) const;

    TApplyHandler m_applyHandler = nullptr;
    QSize m_cancelSize;
    QSize m_applySize;
    // The labels of the panels with their designed sizes, the least they take.
    std::vector<std::pair<QLabel*, QSize>> m_designedLabels;
    // The about panel's column of links and scrolling text.
    QVBoxLayout* m_aboutText = nullptr;
    // Settings failures shown already; each is shown once while the program runs.
    std::set<std::string> m_reportedFailures;
};
