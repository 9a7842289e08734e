#pragma once

namespace orvoquery {

// Registers the drivers that come with the engine: STANDARD (folders of
// Paradox, xBase and CSV files), SQLITE, MSACCESS and POSTGRESQL. A program
// calls it once before it opens anything; calling it again does nothing.
// TOrvoQuery calls it itself, so a host of the component need not.
void RegisterBuiltInDrivers();

} // namespace orvoquery
