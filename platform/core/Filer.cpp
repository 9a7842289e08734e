#include "Filer.h"

#include "Persistent.h"

void TPersistent::Assign(const TPersistent*) {}

void TPersistent::DefineProperties(TFiler&) {}

void TFiler::DefineBinaryProperty(const QString& name, TStreamProc readData, TStreamProc writeData,
                                  bool hasData)
{
    DoDefineBinaryProperty(FPrefix + name, readData, writeData, hasData);
}

void TFiler::DefineProperty(const QString& name, TReadProc readValue, TWriteProc writeValue,
                            bool hasData)
{
    DoDefineProperty(FPrefix + name, readValue, writeValue, hasData);
}

void TFiler::DefineChild(const QString& name, TPersistent& child)
{
    const QString outer = FPrefix;
    FPrefix = outer + name + u'.';
    try {
        child.DefineProperties(*this);
    } catch (...) {
        FPrefix = outer;
        throw;
    }
    FPrefix = outer;
}
