#pragma once

#include <QString>
#include <QVariant>

#include <functional>

class TPersistent;
class TStream;

// The go-between of stored properties. An object declares each of its stored
// properties to a filer with a reader, a writer and whether it has anything
// to store; a filer that writes calls the writers of properties with data, a
// filer that reads calls the readers of properties it finds. Sub-objects are
// declared with DefineChild and their properties are named after them, so the
// "Data" of a query's table list is stored as "OQTables.Data".
class TFiler {
public:
    using TStreamProc = std::function<void(TStream&)>;
    // Values are bool, int, QString or QStringList.
    using TReadProc = std::function<void(const QVariant&)>;
    using TWriteProc = std::function<QVariant()>;

    virtual ~TFiler() = default;

    // True while writing a form that inherits from another stored form: then
    // a property is written even where it equals its default.
    bool HasAncestor() const { return FHasAncestor; }

    void DefineBinaryProperty(const QString& name, TStreamProc readData, TStreamProc writeData,
                              bool hasData);
    void DefineProperty(const QString& name, TReadProc readValue, TWriteProc writeValue,
                        bool hasData);
    void DefineChild(const QString& name, TPersistent& child);

protected:
    virtual void DoDefineBinaryProperty(const QString& fullName, const TStreamProc& readData,
                                        const TStreamProc& writeData, bool hasData) = 0;
    virtual void DoDefineProperty(const QString& fullName, const TReadProc& readValue,
                                  const TWriteProc& writeValue, bool hasData) = 0;

    bool FHasAncestor = false;

private:
    QString FPrefix;
};
