// Run-time class records: names, derivation and dynamic creation.
#include <gtest/gtest.h>

#include "core/Object.h"

#include <memory>

namespace {

// Three small classes, one for each level of macro support, give the tests two branches under
// CObject: circle derives from shape, while the stored record stands apart. Each level adds to the
// one before: type identity, then creation through the class record, then a schema number. The
// tests share no objects.
class CShape : public CObject {
    DECLARE_DYNAMIC(CShape)
};
IMPLEMENT_DYNAMIC(CShape, CObject)

class CCircleShape : public CShape {
    DECLARE_DYNCREATE(CCircleShape)
public:
    int radius = 7;
};
IMPLEMENT_DYNCREATE(CCircleShape, CShape)

class CStoredRecord : public CObject {
    DECLARE_SERIAL(CStoredRecord)
};
IMPLEMENT_SERIAL(CStoredRecord, CObject, 0)

TEST(ObjectModel, ClassNamesAreTheCppNames)
{
    EXPECT_STREQ(RUNTIME_CLASS(CShape)->m_lpszClassName, "CShape");
    EXPECT_STREQ(RUNTIME_CLASS(CCircleShape)->m_lpszClassName, "CCircleShape");
    EXPECT_STREQ(RUNTIME_CLASS(CObject)->m_lpszClassName, "CObject");
    CCircleShape circle;
    // Asking through the base reference proves the lookup is virtual: it must yield the circle's
    // record, not CObject's.
    const CObject& asObject = circle;
    EXPECT_EQ(asObject.GetRuntimeClass(), RUNTIME_CLASS(CCircleShape));
    EXPECT_EQ(RUNTIME_CLASS(CCircleShape)->m_nObjectSize, static_cast<int>(sizeof(CCircleShape)));
}

TEST(ObjectModel, IsKindOfFollowsTheBaseChainOnly)
{
    CCircleShape circle;
    CStoredRecord record;
    EXPECT_TRUE(circle.IsKindOf(RUNTIME_CLASS(CCircleShape)));
    EXPECT_TRUE(circle.IsKindOf(RUNTIME_CLASS(CShape)));
    EXPECT_TRUE(circle.IsKindOf(RUNTIME_CLASS(CObject)));
    EXPECT_FALSE(circle.IsKindOf(RUNTIME_CLASS(CStoredRecord)));
    EXPECT_FALSE(record.IsKindOf(RUNTIME_CLASS(CShape)));
}

TEST(ObjectModel, CreateObjectOnlyForDynamicCreation)
{
    std::unique_ptr<CObject> made(RUNTIME_CLASS(CCircleShape)->CreateObject());
    ASSERT_NE(made, nullptr);
    // Has to stop the test on failure, because the static_cast below checks nothing at run time.
    ASSERT_TRUE(made->IsKindOf(RUNTIME_CLASS(CCircleShape)));
    // The 7 comes from the member initializer, so the object was really constructed, not just
    // allocated.
    EXPECT_EQ(static_cast<CCircleShape*>(made.get())->radius, 7);
    EXPECT_EQ(RUNTIME_CLASS(CShape)->CreateObject(), nullptr);
    std::unique_ptr<CObject> record(RUNTIME_CLASS(CStoredRecord)->CreateObject());
    EXPECT_NE(record, nullptr);
}

TEST(ObjectModel, SchemaMarksSerializableClasses)
{
    CStoredRecord record;
    CCircleShape circle;
    EXPECT_TRUE(record.IsSerializable());
    // Schema 0 still counts as serializable, so zero cannot serve as the "no schema" mark.
    EXPECT_EQ(RUNTIME_CLASS(CStoredRecord)->m_wSchema, 0u);
    EXPECT_FALSE(circle.IsSerializable());
}

}  // namespace
