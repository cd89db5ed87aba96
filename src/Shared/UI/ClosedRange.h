#pragma once

namespace Tessary {

// A closed range of doubles, lower…upper, as the number controls take it. The controls expect
// lower not above upper and cope with anything else (see AlwaysVisibleSlider).
struct ClosedRange
{
    double lower = 0;
    double upper = 1;

    friend bool operator==(const ClosedRange &, const ClosedRange &) = default;
};

} // namespace Tessary
