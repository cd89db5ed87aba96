#pragma once

namespace Tessary::Test {

// The process's peak resident size so far, in kilobytes: what a call cost in memory is the rise
// of this across it.
long peakResidentKilobytes();

} // namespace Tessary::Test
