#pragma once

#include "Persistent.h"

#include <QString>

// A named object that can be restored from stored properties. While its
// properties are being read it is "loading": properties that act at once
// (opening a query) wait for Loaded, which runs after all have been read.
class TComponent : public TPersistent {
public:
    virtual QString ClassName() const = 0;

    const QString& Name() const { return FName; }
    void SetName(const QString& name) { FName = name; }

    bool Loading() const { return FLoading; }
    void BeginLoading() { FLoading = true; }
    // Ends loading; descendants act on what was read, then call this.
    virtual void Loaded() { FLoading = false; }

private:
    QString FName;
    bool FLoading = false;
};
