#include "OQList.h"

#include "Exception.h"
#include "Filer.h"
#include "Stream.h"

#include <cstring>

using namespace orvoquery;

TOQList::TOQList(int size) : FSize(size) {}

TOQList::~TOQList() = default;

int TOQList::Add(const void* record)
{
    auto copy = std::make_unique<char[]>(size_t(FSize));
    std::memcpy(copy.get(), record, size_t(FSize));
    FList.push_back(std::move(copy));
    return Count() - 1;
}

void* TOQList::Get(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return FList[size_t(index)].get();
}

void TOQList::Put(int index, const void* record)
{
    if (void* target = Get(index))
        std::memcpy(target, record, size_t(FSize));
}

void TOQList::Delete(int index)
{
    if (index < 0 || index >= Count())
        return;
    FList.erase(FList.begin() + index);
}

void TOQList::Move(int curIndex, int newIndex)
{
    if (curIndex == newIndex)
        return;
    if (curIndex < 0 || curIndex >= Count())
        throw EListError(curIndex);
    if (newIndex < 0 || newIndex >= Count())
        throw EListError(newIndex);
    auto record = std::move(FList[size_t(curIndex)]);
    FList.erase(FList.begin() + curIndex);
    FList.insert(FList.begin() + newIndex, std::move(record));
}

void TOQList::Clear()
{
    FList.clear();
}

void TOQList::Assign(const TPersistent* source)
{
    const auto* list = dynamic_cast<const TOQList*>(source);
    if (!list || list == this)
        return;
    Clear();
    FSize = list->FSize;
    for (const auto& record : list->FList)
        Add(record.get());
}

int TOQList::Find(const QString& st)
{
    int result = -1;
    if (OnFind)
        OnFind(this, st, result);
    return result;
}

void* TOQList::FindPt(const QString& st)
{
    void* result = nullptr;
    if (OnFindPt)
        OnFindPt(this, st, result);
    return result;
}

void TOQList::DefineProperties(TFiler& filer)
{
    // With an ancestor the data is always written, so an inherited form can
    // store an emptied list over its ancestor's records.
    filer.DefineBinaryProperty(
        QStringLiteral("Data"), [this](TStream& stream) { ReadData(stream); },
        [this](TStream& stream) { WriteData(stream); }, filer.HasAncestor() || Count() > 0);
}

void TOQList::ReadData(TStream& stream)
{
    Clear();
    const qint32 size = stream.ReadInt32();
    // The rest of the system reads records at fixed offsets; records of
    // another size would be read past their end or misread, so they are
    // refused rather than taken over.
    if (size != FSize)
        throw Exception(QStringLiteral("Stored records of %1 bytes do not fit a list of %2-byte records")
                            .arg(size)
                            .arg(FSize));
    const qint32 count = stream.ReadInt32();
    // Records are read one at a time: a damaged count runs into the end of
    // the data ("Stream read error") instead of allocating by its value.
    auto buffer = std::make_unique<char[]>(size_t(FSize));
    for (qint32 i = 0; i < count; ++i) {
        stream.ReadBuffer(buffer.get(), FSize);
        Add(buffer.get());
    }
}

void TOQList::WriteData(TStream& stream) const
{
    stream.WriteInt32(FSize);
    stream.WriteInt32(Count());
    for (const auto& record : FList)
        stream.WriteBuffer(record.get(), FSize);
}
