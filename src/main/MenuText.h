#pragma once

#include <string>

class QAction;

// A command's menu caption without its "&": the title of the box or dialog the command shows.
std::string menuText(const QAction* action);
// A command's hint (its tooltip) without its "&".
std::string hint(const QAction* action);
