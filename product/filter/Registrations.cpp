// The product classes that the object factory creates by class identifier, one row per
// class and interface. Stored states and presets name these identifiers, so a row is
// never removed. Link this library whole so that the rows are kept.
#include "core/ObjectFactory.h"
#include "product/filter/BipolarPositionMappers.h"
#include "product/filter/FreezeBuffer.h"
#include "product/filter/Notes.h"
#include "product/filter/PrivateInputParam.h"
#include "product/filter/QorFunctionPositionMapper.h"

using Wexel::DataModel::Objects::IDynamicPropertyValue;
using Wexel::Math::IFunction;
using namespace SOLVARAVOCODER;

template struct Wexel::Runtime::TStaticFactory<CSOLVARAVOCODERFreezeBuffer, IDynamicPropertyValue>;
template struct Wexel::Runtime::TStaticFactory<CSOLVARAVOCODERNotes, IDynamicPropertyValue>;
template struct Wexel::Runtime::TStaticFactory<CSOLVARAVOCODERPersistentNotes, IDynamicPropertyValue>;
template struct Wexel::Runtime::TStaticFactory<CSOLVARAVOCODERPrivateInputParam, IDynamicPropertyValue>;
template struct Wexel::Runtime::TStaticFactory<Qoravel::Utils::WexelUtils::QorFunctionPositionMapper,
                                               IFunction>;
template struct Wexel::Runtime::TStaticFactory<CSOLVARAVOCODERBipolarMapPosToValue, IFunction>;
template struct Wexel::Runtime::TStaticFactory<CSOLVARAVOCODERBipolarMapValueToPos, IFunction>;
