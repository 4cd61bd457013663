#pragma once

#include "exchange/BrowserProfiles.h"
#include "ui_TBrowserImportWindow.h"

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

// The window of File > Import from browser: the profiles of the user's browsers that hold
// bookmarks, each with its browser, name and number of bookmarks, one of which is chosen.
class TBrowserImportWindow : public QDialog, public Ui::TBrowserImportWindow
{
    Q_OBJECT

public:
    explicit TBrowserImportWindow(QWidget* parent = nullptr);

    // Takes the texts of a language: `text` gives the kept text of a key; `title` is the window's.
    void ApplyLanguage(const std::function<std::string(const char*)>& text, const std::string& title);

    // Lists the profiles; a profile whose bookmarks cannot be read is listed but not chosen.
    void SetProfiles(std::vector<exchange::BrowserProfile> profiles);
    const std::vector<exchange::BrowserProfile>& Profiles() const { return m_profiles; }

    // The chosen profile's place in Profiles(), or -1.
    int Chosen() const;
    void Choose(int index);

private:
    void updateButtons();

    std::vector<exchange::BrowserProfile> m_profiles;
    std::string m_unreadable = "-";
};
