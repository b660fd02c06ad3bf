#pragma once

// Registers the scene "GameScene" and the board's view templates.
void RegisterGameScene();
