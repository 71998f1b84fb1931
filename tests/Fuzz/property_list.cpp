// Property lists, keyed archives and the records read from them. Whatever reads is written
// again; what we write reads back, equal, and writing it once more gives the same bytes.

#include "tests/Fuzz/FuzzSupport.h"

#include "NBKit/Model/NBCurrentConditions.h"
#include "NBKit/Model/NBDailyForecast.h"
#include "NBKit/Model/NBHourlyForecast.h"
#include "NBKit/Model/NBLocation.h"
#include "Platform/Foundation/KeyedArchive.h"
#include "Platform/Foundation/PropertyList.h"

#include <string>

namespace {

using veldrin::fuzz::check;

template<typename Record>
void unarchive(std::span<const std::uint8_t> bytes)
{
    auto record = plat::unarchiveObject<Record>(bytes);
    if (!record)
        return;
    plat::Data archived = plat::archivedData(*record);
    auto back = plat::unarchiveObject<Record>(archived);
    check(back.has_value(), "a record read from an archive reads back from ours");
    check(*back == *record, "a record read from an archive survives ours unchanged");
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    veldrin::fuzz::home();
    auto input = veldrin::fuzz::bytes(data, size);
    auto value = plat::PropertyList::fromBytes(input);
    if (!value)
        return 0;
    // Writing may normalise (null as "", text as UTF-8), so the value to compare is the first
    // one written and read back.
    plat::Data binary = value->toBinary();
    auto normalised = plat::PropertyList::fromBytes(binary);
    check(normalised.has_value(), "a binary property list we write reads back");
    plat::Data again = normalised->toBinary();
    check(again == binary, "a value's binary form is a fixed point");
    // XML holds dates to the whole second, so the XML form is compared with itself.
    std::string xml = normalised->toXML();
    auto fromXML = plat::PropertyList::fromBytes(xml);
    check(fromXML.has_value(), "an XML property list we write reads back");
    check(fromXML->toXML() == xml, "a value's XML form is a fixed point");

    plat::archivedClassName(input);
    unarchive<NBLocation>(input);
    unarchive<NBCurrentConditions>(input);
    unarchive<NBHourlyForecast>(input);
    unarchive<NBDailyForecast>(input);
    return 0;
}
