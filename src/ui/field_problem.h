#pragma once

#include <QString>
#include <cstdint>

#include "name_rule.h"

namespace dunmarrow {

// A field of the form whose text cannot be saved, and why, in facts; the window puts them into
// words.
struct FieldProblem {
    enum class Kind {
        NotANumber,
        BelowSmallest,  // limit: the smallest value the field holds
        AboveLargest,   // limit: the largest value the field holds
        BadName,        // name: how the name breaks the name rule
        NamesNoItem,    // text: what the item list shows
    };
    QString field;  // the field's caption, e.g. "Hit Points (Max)"
    Kind kind = Kind::NotANumber;
    std::int64_t limit = 0;
    QString text{};
    NameProblem name{};
};

}  // namespace dunmarrow
