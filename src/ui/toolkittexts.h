#pragma once

// The program is German: the toolkit's own texts (the file dialogs, the
// "replace?" question, the standard buttons) are loaded in German from Qt's
// translations (Debian: qt6-translations-l10n), whatever the user's
// language. Without them installed the toolkit stays English. Call once,
// after the application object exists.
void UseGermanToolkitTexts();
