/*
 * Keeps one shared pointer, returned by reference so callers can replace it.
 */
#include "py/binding/records.hpp"

namespace tavrilon::py {

RowRecords*& row_records() {
    static RowRecords* records = nullptr;
    return records;
}

}  // namespace tavrilon::py
