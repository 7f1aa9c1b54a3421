// The least a Qt program with a window like Ladograf's has to do: a main
// window of the same size with a tree view (four column headers, no rows)
// and four buttons. Start-up is measured against it.
#pragma once

#include <QMainWindow>

#include <memory>

std::unique_ptr<QMainWindow> MakeMinimalWindow();
