#pragma once

#include <QAccessible>

// Installs a factory of accessible interfaces the first time a widget
// that needs it is made; later calls change nothing.
void InstallAccessibleFactory(QAccessible::InterfaceFactory factory);
