#pragma once

#include "setup/TForm3.h"

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Runs `action` on the setup window once it is up in its modal run, as a person would use it.
// The flag tells whether a setup window was there; the script lasts as long as the flag, so a
// script that found no window never reaches into a later test. An action that leaves the window
// open fails the test and is ended with Exit, so the run never hangs.
[[nodiscard]] inline std::shared_ptr<bool> onSetupWindow(std::function<void(TForm3&)> action)
{
    struct Script
    {
        QObject context;
        bool shown = false;
    };
    auto script = std::make_shared<Script>();
    Script* running = script.get();
    QTimer::singleShot(0, &script->context, [action = std::move(action), running] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* setup = qobject_cast<TForm3*>(widget);
            if (!setup || !setup->isVisible())
                continue;
            running->shown = true;
            action(*setup);
            if (setup->isVisible()) {
                ADD_FAILURE() << "the setup window stayed open";
                setup->bInsExitClick();
            }
            return;
        }
    });
    return std::shared_ptr<bool>(script, &script->shown);
}
