/*
 * Exercises the profile-parameter calls through status codes and read-back values. A table of rows
 * pairs a one-value setter with the getter of the same field, applies it to fresh display
 * parameters, and checks both the status and what the getter returns afterwards. The other tests
 * cover four things: how the white-point setters switch one another's form, how maps are copied in
 * and out, how printer and display parameters refuse each other's calls, and how null handles are
 * answered. Every test makes its own parameters and releases them at the end, so no state passes
 * between rows.
 */
#include "VnxNameValueMap.h"
#include "VnxProfileParams.h"
#include "VnxTestHelpers.h"

#include <QtTest>

#include <cmath>
#include <functional>

namespace {

using Setter = std::function<void(VnxProfileParams *, int *)>;
using Getter = std::function<double(const VnxProfileParams *)>;

struct Case
{
    Setter set;
    Getter get;
};

// A getter of any result type, read as a double.
template<typename R> Getter getter(R (*get)(const VnxProfileParams *, int *))
{
    // The getter's own status is dropped here, so a row judges only the status the setter left
    // behind.
    return [get](const VnxProfileParams *p) {
        int status = 0;
        return double(get(p, &status));
    };
}

// `typename Exactly<T>::Type` is a non-deduced context, so T comes from the setter's signature
// alone. The bound value then converts to that type: for example, the int 90 in the luminosity row
// becomes whatever type that setter takes, with no clash between two deductions of T.
template<typename T> struct Exactly
{
    using Type = T;
};

// A one-value setter bound to its value (the value takes the setter's type).
template<typename T>
Setter setter(void (*set)(VnxProfileParams *, T, int *), typename Exactly<T>::Type value)
{
    return [set, value](VnxProfileParams *p, int *status) { set(p, value, status); };
}

} // namespace

// QTest data columns need registered metatypes; without these two lines the Setter and Getter
// columns would not compile.
Q_DECLARE_METATYPE(Setter)
Q_DECLARE_METATYPE(Getter)

class TestVetrixParams : public QObject
{
    Q_OBJECT

private slots:
    void settersCheckTheirValues_data();
    void settersCheckTheirValues();
    void whitePointForms();
    void mapsHandedInAndOut();
    void kindsDoNotMix();
};

// The `after` column is the value read back. On a refused row it shows the fresh default left in
// place: version 4, luminance type 0, luminosity 120, contrast -1, gamma 2.2, illuminant 2,
// display type 1, white-point type 0.
void TestVetrixParams::settersCheckTheirValues_data()
{
    QTest::addColumn<Setter>("set");
    QTest::addColumn<Getter>("get");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<double>("after");

    QTest::newRow("version 2") << setter(VnxProfileDisplayParamsSetProfileVersion, 2)
                               << getter(VnxProfileDisplayParamsGetProfileVersion) << true << 2.0;
    // Version 3 is refused and the getter still reports 4, the default of new display parameters.
    QTest::newRow("version 3") << setter(VnxProfileDisplayParamsSetProfileVersion, 3)
                               << getter(VnxProfileDisplayParamsGetProfileVersion) << false << 4.0;
    QTest::newRow("native luminance")
        << setter(VnxProfileDisplayParamsSetLuminanceType, 2)
        << getter(VnxProfileDisplayParamsGetLuminanceType) << true << 2.0;
    QTest::newRow("luminance type 1")
        << setter(VnxProfileDisplayParamsSetLuminanceType, 1)
        << getter(VnxProfileDisplayParamsGetLuminanceType) << false << 0.0;
    QTest::newRow("luminosity 90")
        << setter(VnxProfileDisplayParamsSetTargetLuminosity, 90)
        << getter(VnxProfileDisplayParamsGetTargetLuminosity) << true << 90.0;
    QTest::newRow("luminosity 0") << setter(VnxProfileDisplayParamsSetTargetLuminosity, 0)
                                  << getter(VnxProfileDisplayParamsGetTargetLuminosity) << false
                                  << 120.0;
    // NaN is refused in the same way as 0, and the default luminosity of 120 survives both.
    QTest::newRow("luminosity NaN")
        << setter(VnxProfileDisplayParamsSetTargetLuminosity, std::nan(""))
        << getter(VnxProfileDisplayParamsGetTargetLuminosity) << false << 120.0;
    QTest::newRow("contrast 266.667")
        << setter(VnxProfileDisplayParamsSetContrastRatio, 266.667)
        << getter(VnxProfileDisplayParamsGetContrastRatio) << true << 266.667;
    // -1 is accepted even though it lies below the 0.5 that the next row refuses; it is also the
    // default value.
    QTest::newRow("contrast native")
        << setter(VnxProfileDisplayParamsSetContrastRatio, -1.0)
        << getter(VnxProfileDisplayParamsGetContrastRatio) << true << -1.0;
    QTest::newRow("contrast 0.5") << setter(VnxProfileDisplayParamsSetContrastRatio, 0.5)
                                  << getter(VnxProfileDisplayParamsGetContrastRatio) << false
                                  << -1.0;
    QTest::newRow("gamma 1.8") << setter(VnxProfileDisplayParamsSetGamma, 1.8)
                               << getter(VnxProfileDisplayParamsGetGamma) << true << 1.8;
    // A gamma of 0 is refused and 2.2 stays.
    QTest::newRow("gamma 0") << setter(VnxProfileDisplayParamsSetGamma, 0.0)
                             << getter(VnxProfileDisplayParamsGetGamma) << false << 2.2;
    QTest::newRow("illuminant D75")
        << setter(VnxProfileDisplayParamsSetWhitePointCIEIlluminant, 3)
        << getter(VnxProfileDisplayParamsGetWhitePointCIEIlluminant) << true << 3.0;
    // A white point without an illuminant number keeps the one set before.
    QTest::newRow("illuminant -1")
        << setter(VnxProfileDisplayParamsSetWhitePointCIEIlluminant, -1)
        << getter(VnxProfileDisplayParamsGetWhitePointCIEIlluminant) << false << 2.0;
    QTest::newRow("projector") << setter(VnxProfileDisplayParamsSetDisplayType, 0)
                               << getter(VnxProfileDisplayParamsGetDisplayType) << true << 0.0;
    // Display type 5 is refused, leaving the default type 1.
    QTest::newRow("display type 5")
        << setter(VnxProfileDisplayParamsSetDisplayType, 5)
        << getter(VnxProfileDisplayParamsGetDisplayType) << false << 1.0;
    // A Yxy white with x of 0 is refused, so the white-point type stays at the fresh value 0.
    const double badYxy[3] = {100, 0.0, 0.33};
    // The Yxy setter takes an array and a count, so the row builds its Setter directly instead of
    // going through `setter()`.
    QTest::newRow("Yxy with x 0") << Setter([badYxy](VnxProfileParams *p, int *s) {
        VnxProfileDisplayParamsSetWhiteYxy(p, badYxy, 3, s);
    }) << getter(VnxProfileDisplayParamsGetWhitePointType)
                                  << false << 0.0;
    // These values are acceptable, but a count of 2 on its own makes the call refuse them.
    const double goodYxy[3] = {100, 0.31, 0.33};
    QTest::newRow("Yxy of two values") << Setter([goodYxy](VnxProfileParams *p, int *s) {
        VnxProfileDisplayParamsSetWhiteYxy(p, goodYxy, 2, s);
    }) << getter(VnxProfileDisplayParamsGetWhitePointType)
                                       << false << 0.0;
}

// Each row starts from newly created parameters, so the defaults named in the data function are
// what a refused setter leaves.
void TestVetrixParams::settersCheckTheirValues()
{
    QFETCH(Setter, set);
    QFETCH(Getter, get);
    QFETCH(bool, accepted);
    QFETCH(double, after);
    int status = -1;
    VnxProfileParams *params = VnxProfileDisplayParamsCreate(&status);
    set(params, &status);
    // Every refusal in the table is expected to report kVnxErrParam in particular, not just any
    // non-zero code.
    QCOMPARE(status, accepted ? int(kVnxNoErr) : int(kVnxErrParam));
    // An exact double comparison holds because accepted values such as 266.667 are expected back
    // unchanged.
    QCOMPARE(get(params), after);
    VnxProfileDisplayParamsRelease(params);
}

// The white-point type number follows the last form that was set: 0 for an illuminant, 1 for
// native, 2 for XYZ, 3 for Yxy. A fresh object starts at 0.
void TestVetrixParams::whitePointForms()
{
    int status = -1;
    VnxProfileParams *p = VnxProfileDisplayParamsCreate(&status);
    QCOMPARE(VnxProfileDisplayParamsGetWhitePointType(p, &status), 0);
    VnxProfileDisplayParamsSetNativeWhitePoint(p, &status);
    QCOMPARE(VnxProfileDisplayParamsGetWhitePointType(p, &status), 1);
    VnxProfileDisplayParamsSetWhiteXYZ(p, 95.0, 100.0, 108.9, &status);
    QCOMPARE(VnxProfileDisplayParamsGetWhitePointType(p, &status), 2);
    double xyz[3] = {};
    VnxProfileDisplayParamsGetWhiteXYZ(p, xyz, &status);
    // Only Z is compared; it has to come back exactly as it was given.
    QCOMPARE(xyz[2], 108.9);
    const double yxy[3] = {120.0, 0.3127, 0.329};
    VnxProfileDisplayParamsSetWhiteYxy(p, yxy, 3, &status);
    QCOMPARE(VnxProfileDisplayParamsGetWhitePointType(p, &status), 3);
    VnxProfileDisplayParamsSetWhitePointCIEIlluminant(p, 1, &status);
    QCOMPARE(VnxProfileDisplayParamsGetWhitePointType(p, &status), 0);
    QCOMPARE(VnxProfileDisplayParamsGetWhitePointCIEIlluminant(p, &status), 1);
    // The sRGB curve and a gamma exclude each other.
    VnxProfileDisplayParamsSetSRGBGamma(p, &status);
    // Asking for the sRGB curve switches the flag on, and the gamma setter below switches it off
    // again.
    QVERIFY(VnxProfileDisplayParamsGetUseSRGBGamma(p, &status));
    VnxProfileDisplayParamsSetGamma(p, 2.2, &status);
    QVERIFY(!VnxProfileDisplayParamsGetUseSRGBGamma(p, &status));
    VnxProfileDisplayParamsRelease(p);
}

// Both maps are copied in when set. Custom attributes come out as a new map that the caller
// releases, while the dictionary comes out as the parameters' own object, which a later set
// updates in place.
void TestVetrixParams::mapsHandedInAndOut()
{
    int status = -1;
    VnxProfileParams *p = VnxProfileDisplayParamsCreate(&status);
    VnxNameValueMap *map = VnxNameValueMapCreate(&status);
    Str name("CreatorApp"), first("TintoroDisplay"), second("Other");
    // The same map object is handed to both setters below.
    VnxNameValueMapAddValue(map, name.s, first.s, &status);
    VnxProfileDisplayParamsSetDictTagMap(p, map, &status);
    QCOMPARE(status, int(kVnxNoErr));
    VnxProfileDisplayParamsSetCustomAttributes(p, map, &status);
    // Changing the caller's map after handing it over changes neither.
    VnxNameValueMapAddValue(map, name.s, second.s, &status);
    // A single entry is expected, even after "Other" has been added under the same name; the
    // result at the end of this test shows that adding a name already present replaces its value.
    const QList<QPair<QString, QString>> held {{"CreatorApp", "TintoroDisplay"}};
    QCOMPARE(mapEntries(VnxProfileDisplayParamsGetDictTagMap(p, &status)), held);
    VnxNameValueMap *attributes = VnxProfileDisplayParamsGetCustomAttributes(p, &status);
    QCOMPARE(mapEntries(attributes), held);
    // The attributes come out as the caller's own copy.
    VnxNameValueMapAddValue(attributes, name.s, second.s, &status);
    VnxNameValueMap *again = VnxProfileDisplayParamsGetCustomAttributes(p, &status);
    QCOMPARE(mapEntries(again), held);
    // The dictionary comes out as the parameters' own and follows a new setting.
    const VnxNameValueMap *dictionary = VnxProfileDisplayParamsGetDictTagMap(p, &status);
    VnxProfileDisplayParamsSetDictTagMap(p, map, &status);
    // The pointer taken before the new setting now shows the new content. That is how the test
    // tells that the dictionary is held inside the parameters rather than copied out.
    QCOMPARE(mapEntries(dictionary), (QList<QPair<QString, QString>> {{"CreatorApp", "Other"}}));
    // A null map is refused with kVnxErrParam.
    VnxProfileDisplayParamsSetCustomAttributes(p, nullptr, &status);
    QCOMPARE(status, int(kVnxErrParam));
    // The caller owns the original map and both copies of the attributes. The dictionary pointer
    // is left alone because the parameters own it.
    for (VnxNameValueMap *m : {map, attributes, again})
        VnxNameValueMapRelease(m);
    VnxProfileDisplayParamsRelease(p);
}

// Each setter checks which kind of parameters it was given. Geometry is accepted by both kinds, as
// the display geometry call here shows.
void TestVetrixParams::kindsDoNotMix()
{
    int status = -1;
    VnxProfileParams *printer = VnxProfilePrinterParamsCreate(&status);
    VnxProfileParams *display = VnxProfileDisplayParamsCreate(&status);
    VnxProfilePrinterParamsSetGeometry(printer, 45.0, &status);
    QCOMPARE(status, int(kVnxNoErr));
    VnxProfilePrinterParamsSetProfileVersion(printer, 2, &status);
    QCOMPARE(status, int(kVnxNoErr));
    // An ambient setting meant for display parameters is refused when given printer parameters.
    VnxProfileDisplayParamsSetAmbient(printer, 100, &status);
    QCOMPARE(status, int(kVnxErrParam));
    VnxProfilePrinterParamsSetMeasurementType(display, 1, &status);
    QCOMPARE(status, int(kVnxErrParam));
    VnxProfileDisplayParamsSetGeometry(display, 45.0, &status);
    QCOMPARE(VnxProfileDisplayParamsGetGeometry(display, &status), 45.0);
    // A null handle given to a getter is answered with kVnxErrParam.
    VnxProfileDisplayParamsGetAmbient(nullptr, &status);
    QCOMPARE(status, int(kVnxErrParam));
    VnxProfilePrinterParamsRelease(printer);
    VnxProfileDisplayParamsRelease(display);
    // Release is called with null; the test only expects it to return.
    VnxProfileDisplayParamsRelease(nullptr);
}

QTEST_GUILESS_MAIN(TestVetrixParams)
#include "tst_vetrix_params.moc"
