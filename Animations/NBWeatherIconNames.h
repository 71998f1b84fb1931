#pragma once

/// The name of a weather-service icon number 0…44 ("NBIconSunny" …), as the debug cycle and the
/// preview tool label them; icons 9, 10, 27 and 28 (never sent) and numbers outside the range
/// have an empty name.
const char* nb_weatherIconName(int icon);
