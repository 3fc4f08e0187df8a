/*
 * A recursive descent parser fills a tree of JsonValue in place: Value looks at the next character
 * and hands over to the string, array or object reader, which calls Value again for nested parts.
 * They share the position i_, and each reader that succeeds leaves it just past what it consumed.
 * A failure returns false straight up the chain, leaving whatever was already stored in the
 * output.
 */
#pragma once
// Just enough JSON for the test dumps: numbers, strings, arrays, objects.

#include <cctype>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace testing_support {

// Parsing fills the field that matches type and leaves the others at their defaults, so Num() on a
// string is 0.
struct JsonValue {
    enum Type { Null, Number, String, Array, Object } type = Null;
    double number = 0;
    std::string text;
    std::vector<JsonValue> items;
    std::map<std::string, JsonValue> members;

    // A missing key gives a shared Null value instead of inserting one, so lookups can be chained
    // through absent members.
    const JsonValue& operator[](const std::string& key) const {
        static const JsonValue none;
        auto it = members.find(key);
        return it == members.end() ? none : it->second;
    }
    const JsonValue& operator[](std::size_t i) const {
        static const JsonValue none;
        return i < items.size() ? items[i] : none;
    }
    double Num() const { return number; }
    // Truncates toward zero: 2.9 gives 2 and -2.9 gives -2.
    int Int() const { return static_cast<int>(number); }
};

class JsonParser {
public:
    // Keeps a reference, so text must outlive the parser.
    explicit JsonParser(const std::string& text) : s_(text) {}

    /// Parses the whole text; false on any syntax error.
    bool Parse(JsonValue& out) {
        if (!Value(out)) return false;
        Skip();
        // Anything but whitespace after the first value fails the parse, as in "{} x".
        return i_ == s_.size();
    }

private:
    void Skip() {
        while (i_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[i_]))) ++i_;
    }
    bool Value(JsonValue& v) {
        Skip();
        if (i_ >= s_.size()) return false;
        const char c = s_[i_];
        if (c == '{') return ObjectValue(v);
        if (c == '[') return ArrayValue(v);
        if (c == '"') {
            v.type = JsonValue::String;
            return StringValue(v.text);
        }
        if (s_.compare(i_, 4, "null") == 0) {
            i_ += 4;
            v.type = JsonValue::Null;
            return true;
        }
        // c_str() ends in a null, which stops strtod at the end of the text. For "-12.5," it
        // consumes five characters and i_ lands on the comma; words such as true consume none and
        // fail.
        const char* start = s_.c_str() + i_;
        char* end = nullptr;
        v.number = std::strtod(start, &end);
        if (end == start) return false;
        v.type = JsonValue::Number;
        i_ += static_cast<std::size_t>(end - start);
        return true;
    }
    bool StringValue(std::string& out) {
        ++i_;  // opening quote
        while (i_ < s_.size() && s_[i_] != '"') {
            // A backslash is dropped and the next character kept as it is, so an escaped quote
            // does not end the string.
            if (s_[i_] == '\\' && i_ + 1 < s_.size()) ++i_;
            out += s_[i_++];
        }
        if (i_ >= s_.size()) return false;
        ++i_;
        return true;
    }
    bool ArrayValue(JsonValue& v) {
        v.type = JsonValue::Array;
        ++i_;
        Skip();
        if (i_ < s_.size() && s_[i_] == ']') {
            ++i_;
            return true;
        }
        for (;;) {
            v.items.emplace_back();
            if (!Value(v.items.back())) return false;
            Skip();
            if (i_ >= s_.size()) return false;
            if (s_[i_] == ']') {
                ++i_;
                return true;
            }
            // After a comma another value must follow, so "[1,]" fails in Value.
            if (s_[i_++] != ',') return false;
        }
    }
    bool ObjectValue(JsonValue& v) {
        v.type = JsonValue::Object;
        ++i_;
        Skip();
        if (i_ < s_.size() && s_[i_] == '}') {
            ++i_;
            return true;
        }
        for (;;) {
            Skip();
            std::string key;
            // The quote is checked first because StringValue skips one character without looking
            // at it.
            if (i_ >= s_.size() || s_[i_] != '"' || !StringValue(key)) return false;
            Skip();
            if (i_ >= s_.size() || s_[i_++] != ':') return false;
            if (!Value(v.members[key])) return false;
            Skip();
            if (i_ >= s_.size()) return false;
            if (s_[i_] == '}') {
                ++i_;
                return true;
            }
            if (s_[i_++] != ',') return false;
        }
    }

    const std::string& s_;
    std::size_t i_ = 0;
};

}  // namespace testing_support
