// The pictures of the main window's tool buttons, drawn with QPainter so they
// look the same on every platform.
#pragma once

#include <QIcon>

namespace qz1::ui {

enum class ToolIcon { New, Open, OpenDxf, Save, Modify, AverageU, BridgeCoefficient, Display, Help };

QIcon tool_icon(ToolIcon kind);

}  // namespace qz1::ui
