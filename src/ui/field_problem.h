#pragma once

#include <QString>
#include <cstdint>
#include <variant>

#include "name_rule.h"

namespace dunmarrow {

// A field of the form whose text cannot be saved, and why, in facts; the window puts them into
// words.
struct FieldProblem {
    // The reasons, each with the facts that belong to it.
    struct NotANumber {};
    struct BelowSmallest {
        std::int64_t limit = 0;  // the smallest value the field holds
    };
    struct AboveLargest {
        std::int64_t limit = 0;  // the largest value the field holds
    };
    struct BadName {
        NameProblem problem;  // how the name breaks the name rule
    };
    struct NamesNoItem {
        QString text;  // what the item list shows
    };

    QString field;  // the field's caption, e.g. "Hit Points (Max)"
    std::variant<NotANumber, BelowSmallest, AboveLargest, BadName, NamesNoItem> why;
};

}  // namespace dunmarrow
