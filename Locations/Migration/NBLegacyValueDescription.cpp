/*
 * Renders a property-list value as compact text. nb_legacyDescription deals with a null pointer,
 * then describe walks the value recursively, appending to one shared string and passing strings
 * and dictionary keys through quotedIfNeeded. The text does not keep the type: a boolean true and
 * the integer 1 both print as 1.
 */
#include "Locations/Migration/NBLegacyValueDescription.h"

#include "Platform/Foundation/PropertyList.h"

#include <cctype>
#include <cstdio>

namespace {

std::string quotedIfNeeded(const std::string& text)
{
    // Empty text counts as not plain, so it prints as a pair of quotes rather than vanishing. New
    // York is quoted for its space, while a.b_1 stays bare.
    bool plain = !text.empty();
    // The unsigned type matters: std::isalnum is undefined for the negative values a plain char
    // can give for non-ASCII bytes.
    for (unsigned char c : text) {
        if (!std::isalnum(c) && c != '_' && c != '.')
            plain = false;
    }
    if (plain)
        return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

void describe(const plat::PropertyList& value, std::string& out)
{
    if (value.isNull()) {
        out += "(null)";
    } else if (auto* flag = value.asBool()) {
        out += *flag ? "1" : "0";
    } else if (auto* integer = value.asInteger()) {
        out += std::to_string(*integer);
    } else if (auto* real = value.asReal()) {
        char buffer[32];
        // Fifteen significant digits print 0.1 as 0.1. A long result such as
        // -1.23456789012345e-300 takes 22 characters, so it fits the buffer with its terminator.
        std::snprintf(buffer, sizeof buffer, "%.15g", *real);
        out += buffer;
    } else if (auto* text = value.asString()) {
        out += quotedIfNeeded(*text);
    } else if (auto* date = value.asDate()) {
        out += "<date " + std::to_string(date->timeIntervalSince1970()) + ">";
    } else if (auto* bytes = value.asData()) {
        out += "<" + std::to_string(bytes->size()) + " bytes>";
    } else if (auto* array = value.asArray()) {
        out += "(";
        for (std::size_t i = 0; i < array->size(); ++i) {
            if (i)
                out += ", ";
            describe((*array)[i], out);
        }
        out += ")";
    } else if (auto* dictionary = value.asDictionary()) {
        out += "{";
        for (auto& [key, member] : *dictionary) {
            out += quotedIfNeeded(key) + " = ";
            describe(member, out);
            out += "; ";
        }
        out += "}";
    } else {
        out += "<reference>";
    }
}

}

std::string nb_legacyDescription(const plat::PropertyList* value)
{
    if (!value)
        return "(null)";
    std::string out;
    describe(*value, out);
    return out;
}
