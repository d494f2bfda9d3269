// Run-time class information and dynamic creation of the framework's classes.
//
// A class that is made from its run-time class (documents, views, frames, splitters) says
// DECLARE_DYNCREATE(Class) in its body and IMPLEMENT_DYNCREATE(Class, Base) in its source;
// DECLARE_DYNAMIC / IMPLEMENT_DYNAMIC give the class information without creation.
#pragma once

#include "platform/window/CCmdTarget.h"

struct CRuntimeClass {
    const char* m_lpszClassName;
    CObject* (*m_pfnCreateObject)();
    const CRuntimeClass* m_pBaseClass;

    // A new object of the class (nullptr when the class cannot be created dynamically).
    CObject* CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }
    BOOL IsDerivedFrom(const CRuntimeClass* base) const {
        for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass)
            if (c == base)
                return TRUE;
        return FALSE;
    }
};

#define RUNTIME_CLASS(name) (const_cast<CRuntimeClass*>(&name::class##name))

#define DECLARE_DYNAMIC(name)                                                                      \
public:                                                                                            \
    static const CRuntimeClass class##name;                                                        \
    virtual CRuntimeClass* GetRuntimeClass() const;                                                \
    BOOL IsKindOf(const CRuntimeClass* c) const {                                                  \
        return GetRuntimeClass()->IsDerivedFrom(c);                                                \
    }

#define DECLARE_DYNCREATE(name)                                                                    \
    DECLARE_DYNAMIC(name)                                                                          \
    static CObject* CreateObject();

#define QV_RUNTIME_BASE_(base) (&base::class##base)

#define IMPLEMENT_RUNTIMECLASS_(name, baseClassPtr, creator)                                       \
    const CRuntimeClass name::class##name = {#name, creator, baseClassPtr};                        \
    CRuntimeClass* name::GetRuntimeClass() const {                                                 \
        return RUNTIME_CLASS(name);                                                                \
    }

#define IMPLEMENT_DYNAMIC(name, base) IMPLEMENT_RUNTIMECLASS_(name, QV_RUNTIME_BASE_(base), nullptr)
// For a root class of the framework (its base has no class information).
#define IMPLEMENT_DYNAMIC_ROOT(name) IMPLEMENT_RUNTIMECLASS_(name, nullptr, nullptr)
#define IMPLEMENT_DYNCREATE(name, base)                                                            \
    CObject* name::CreateObject() {                                                                \
        return new name;                                                                           \
    }                                                                                              \
    IMPLEMENT_RUNTIMECLASS_(name, QV_RUNTIME_BASE_(base), name::CreateObject)
#define IMPLEMENT_DYNCREATE_ROOT(name)                                                             \
    CObject* name::CreateObject() {                                                                \
        return new name;                                                                           \
    }                                                                                              \
    IMPLEMENT_RUNTIMECLASS_(name, nullptr, name::CreateObject)
