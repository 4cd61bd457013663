/*
 * Gives an action's caption and tooltip with their ampersands removed, for use as plain titles.
 */
#include "main/MenuText.h"

#include "controls/QtText.h"
#include "model/LinkRules.h"

#include <QAction>

std::string menuText(const QAction* action)
{
    return StripAmpersands(fromQString(action->text()));
}

std::string hint(const QAction* action)
{
    return StripAmpersands(fromQString(action->toolTip()));
}
