/*
 * Installs each accessible factory with Qt only once; a static set remembers the factories already
 * installed.
 */
#include "ui/accessiblefactory.h"

#include <set>

void InstallAccessibleFactory(QAccessible::InterfaceFactory factory)
{
    static std::set<QAccessible::InterfaceFactory> installed;
    if (installed.insert(factory).second)
        QAccessible::installFactory(factory);
}
