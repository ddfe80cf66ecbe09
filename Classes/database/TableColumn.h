// TableColumn: one column of a table as the game declares it, once: its name, its SQL definition, the value a new
// row starts with, and the record member that holds it in memory (with how its text turns into the member and
// back). The tables' column lists are arrays of these, next to their record types (database/MasterRecords.h,
// database/UserRecords.h); the schema (database/DatabaseSchema.h), the launch's reads, the first game and the save
// all go through them, so a column is added in one line.
//
// Text in and out is the save file's format and must not change: whole numbers in decimal, floats with six
// decimals ("%lf"), flags as "1" / "0". Reading is lenient, as the C library reads numbers: text without a number
// gives 0, a number beyond what the member holds gives its nearest end (never undefined behaviour).
//
// Pure data and pure functions; any thread. Depends on the standard library and the engine's clock and log.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <string>
#include <type_traits>
#include <variant>

#include "engine/Clock.h"
#include "engine/Log.h"
#include "util/NumberUtil.h"

namespace DatabaseSchema {

// Column definitions the DAOs declare.
inline constexpr const char* kPK0 = "INTEGER PRIMARY KEY NOT NULL DEFAULT 0";
inline constexpr const char* kPK1 = "INTEGER PRIMARY KEY NOT NULL DEFAULT 1";
inline constexpr const char* kPK = "INTEGER PRIMARY KEY NOT NULL";
inline constexpr const char* kINT = "INTEGER NOT NULL DEFAULT 0";
inline constexpr const char* kINT100 = "INTEGER NOT NULL DEFAULT 100";
inline constexpr const char* kREAL = "REAL NOT NULL DEFAULT 0";
inline constexpr const char* kTEXT = "TEXT NOT NULL DEFAULT 0";

// A first value that stands for the clock's time when the row is made (a first game's start, a medal's award).
inline constexpr const char* kNow = "<now>";
// A first value that stands for the id the row is made under (its key, and any column that repeats it).
inline constexpr const char* kKey = "<id>";

// How a column's text and its member turn into each other, beyond what the member's type says.
enum class kFormat {
    kPlain,           // by the member's type: decimal, six decimals, "1"/"0", text as it is
    kTime,            // seconds since the epoch: negative reads as -1 ("never"), nothing past the clock's end, so the
                      // arithmetic on a time (time away, growth, sprays) stays within range whatever the file holds
    kTimeDifference,  // two such times subtracted: held to what two of them can differ by (either way)
    kWholeNumber,     // a float kept as a whole number (the decimals are dropped, the value held to 64 bits)
    kNonZero,         // a flag that reads any number but 0 as set
    kStrict,          // a whole number that must start with digits, else (and a log line) the column's first value
    kRowZero,         // the id of a one-row table: read as it is, always written as "0"
};

// A column's value as the save binds it to its statement: a whole number, a float or a text. Which one follows the
// member, so that each column keeps the storage class its affinity gave the text the save wrote before: whole
// numbers, flags and times as integers, floats as reals (rounded to the six decimals the save keeps), text as text,
// and an unsigned 64-bit count (the yen, in a TEXT column) as its decimal text.
using Value = std::variant<long long, double, std::string>;

struct Column;
using ReadText = void (*)(const Column& column, const char* table, void* record, const std::string& text);
using WriteText = std::string (*)(const void* record);
using WriteValue = Value (*)(const void* record);

struct Column {
    const char* name;
    const char* definition;  // SQL
    const char* firstValue;  // the text a new row starts with (user tables; kNow for the clock), "" in master tables
    const void* recordType;  // the record read and write take (recordTypeOf<Record>)
    ReadText read;
    WriteText write;
    WriteValue value;
};

// A distinct address per record type, so a column list read into the wrong record is caught.
template <class Record>
inline constexpr char kRecordTypeTag = 0;
template <class Record>
constexpr const void* recordTypeOf() {
    return &kRecordTypeTag<Record>;
}

namespace detail {

template <class T>
struct MemberOf;
template <class R, class V>
struct MemberOf<V R::*> {
    using Record = R;
    using Value = V;
};
template <class T>
struct ClassOfFunction;
template <class R, class V>
struct ClassOfFunction<V (R::*)(int)> {
    using Record = R;
};

// strtoll already saturates at the ends of long long; narrower types are clamped to their own ends.
template <class Integer>
Integer clampedInteger(const std::string& text) {
    const long long v = std::strtoll(text.c_str(), nullptr, 10);
    if (v < static_cast<long long>(std::numeric_limits<Integer>::min())) return std::numeric_limits<Integer>::min();
    if (v > static_cast<long long>(std::numeric_limits<Integer>::max())) return std::numeric_limits<Integer>::max();
    return static_cast<Integer>(v);
}

inline float clampedFloat(const std::string& text) {
    const double v = std::strtod(text.c_str(), nullptr);
    constexpr double kLargest = std::numeric_limits<float>::max();
    if (v > kLargest) return std::numeric_limits<float>::max();
    if (v < -kLargest) return std::numeric_limits<float>::lowest();
    return v == v ? static_cast<float>(v) : 0.0f;
}

inline std::string sixDecimals(float value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%lf", static_cast<double>(value));
    return buffer;
}

// A float as a whole number for the save, held to what the column's integer holds (a cast beyond it is undefined).
inline long long wholeNumber(float value) { return VDUtil::NumberUtil::toInteger<long long>(value); }

template <class Value, kFormat Format>
Value parse(const Column& column, const char* table, const std::string& text) {
    if constexpr (Format == kFormat::kTime) {
        static_assert(std::is_integral_v<Value> && std::is_signed_v<Value>);
        const long long value = clampedInteger<long long>(text);
        if (value < 0) return -1;
        return static_cast<Value>(std::min(value, static_cast<long long>(engine::WallClock::kLatest)));
    } else if constexpr (Format == kFormat::kTimeDifference) {
        static_assert(std::is_integral_v<Value> && std::is_signed_v<Value>);
        const long long latest = static_cast<long long>(engine::WallClock::kLatest);
        return static_cast<Value>(std::clamp(clampedInteger<long long>(text), -latest, latest));
    } else if constexpr (Format == kFormat::kNonZero) {
        static_assert(std::is_same_v<Value, bool>);
        return clampedInteger<int>(text) != 0;
    } else if constexpr (Format == kFormat::kStrict) {
        static_assert(std::is_same_v<Value, int>);
        try {
            return std::stoi(text);
        } catch (const std::exception&) {
            const int fallback = clampedInteger<int>(column.firstValue);
            engine::Log::warning("%s.%s is not a number; using %d", table, column.name, fallback);
            return fallback;
        }
    } else if constexpr (std::is_same_v<Value, bool>) {
        return text == "1";
    } else if constexpr (std::is_same_v<Value, std::string>) {
        return text;
    } else if constexpr (std::is_floating_point_v<Value>) {
        return clampedFloat(text);
    } else if constexpr (std::is_unsigned_v<Value>) {
        static_assert(sizeof(Value) == sizeof(unsigned long long));
        return std::strtoull(text.c_str(), nullptr, 10);
    } else {
        return clampedInteger<Value>(text);
    }
}

template <class Value, kFormat Format>
std::string format(const Value& value) {
    if constexpr (Format == kFormat::kRowZero) {
        return "0";
    } else if constexpr (Format == kFormat::kWholeNumber) {
        return std::to_string(wholeNumber(value));
    } else if constexpr (std::is_same_v<Value, bool>) {
        return value ? "1" : "0";
    } else if constexpr (std::is_same_v<Value, std::string>) {
        return value;
    } else if constexpr (std::is_floating_point_v<Value>) {
        return sixDecimals(value);
    } else {
        return std::to_string(value);
    }
}

template <class Value_, kFormat Format>
Value bound(const Value_& value) {
    if constexpr (Format == kFormat::kRowZero) {
        return 0LL;
    } else if constexpr (Format == kFormat::kWholeNumber) {
        return wholeNumber(value);
    } else if constexpr (std::is_same_v<Value_, bool>) {
        return value ? 1LL : 0LL;
    } else if constexpr (std::is_same_v<Value_, std::string>) {
        return value;
    } else if constexpr (std::is_floating_point_v<Value_>) {
        return std::strtod(sixDecimals(static_cast<float>(value)).c_str(), nullptr);
    } else if constexpr (std::is_unsigned_v<Value_>) {
        return std::to_string(value);
    } else {
        return static_cast<long long>(value);
    }
}

template <auto Member, kFormat Format>
struct MemberText {
    using Record = typename MemberOf<decltype(Member)>::Record;
    using Value = typename MemberOf<decltype(Member)>::Value;
    static void read(const Column& column, const char* table, void* record, const std::string& text) {
        static_cast<Record*>(record)->*Member = parse<Value, Format>(column, table, text);
    }
    static std::string write(const void* record) {
        return format<Value, Format>(static_cast<const Record*>(record)->*Member);
    }
    static DatabaseSchema::Value value(const void* record) {
        return bound<Value, Format>(static_cast<const Record*>(record)->*Member);
    }
};

template <auto Getter, auto Setter>
struct AccessorText {
    using Record = typename ClassOfFunction<decltype(Setter)>::Record;
    static void read(const Column&, const char*, void* record, const std::string& text) {
        (static_cast<Record*>(record)->*Setter)(clampedInteger<int>(text));
    }
    static std::string write(const void* record) {
        return std::to_string((static_cast<const Record*>(record)->*Getter)());
    }
    static Value value(const void* record) {
        return static_cast<long long>((static_cast<const Record*>(record)->*Getter)());
    }
};

}  // namespace detail

// A column held in `Member` (a pointer to a record's data member).
template <auto Member, kFormat Format = kFormat::kPlain>
constexpr Column column(const char* name, const char* definition, const char* firstValue = "") {
    using Text = detail::MemberText<Member, Format>;
    return {name,        definition,   firstValue,  recordTypeOf<typename Text::Record>(),
            &Text::read, &Text::write, &Text::value};
}

// A whole-number column the record keeps behind a getter and a setter (a value it holds encoded).
template <auto Getter, auto Setter>
constexpr Column accessorColumn(const char* name, const char* definition, const char* firstValue = "") {
    using Text = detail::AccessorText<Getter, Setter>;
    return {name,        definition,   firstValue,  recordTypeOf<typename Text::Record>(),
            &Text::read, &Text::write, &Text::value};
}

}  // namespace DatabaseSchema
