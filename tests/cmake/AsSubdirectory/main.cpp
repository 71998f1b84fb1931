// A program outside the tree that uses the data layer: it reads an API date.
#include "NBKit/Model/NBDateFormatterAdditions.h"

#include <cstdio>

int main()
{
    auto date = nb_dateFromApi("2014-12-08T10:00:00+01:00");
    if (!date || date->timeIntervalSince1970() != 1418029200)
        return 1;
    std::puts("NBKit linked and read the date");
    return 0;
}
