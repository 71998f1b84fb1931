#pragma once

// What a weather record header needs to declare its archiving; the field-by-field helpers that
// implement it are in NBRecordArchiving.h, included by the records' sources only.

namespace plat {
class KeyedArchiver;
class KeyedUnarchiver;
}
