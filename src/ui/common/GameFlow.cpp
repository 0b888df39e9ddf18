/*
 * Finds a window's game flow by a cross-cast; null when it offers none.
 */
#include "ui/common/GameFlow.h"

#include <QWidget>

GameFlow* GameFlow::of(QWidget* window)
{
    return dynamic_cast<GameFlow*>(window);
}
