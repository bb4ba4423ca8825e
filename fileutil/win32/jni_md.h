// The platform part of jni.h for the Windows x64 target (LLP64: int and long are 32 bits).
#ifndef TOVAREK_WIN32_JNI_MD_H
#define TOVAREK_WIN32_JNI_MD_H

#define JNIEXPORT __declspec(dllexport)
#define JNIIMPORT __declspec(dllimport)
#define JNICALL __stdcall

typedef int jint;
typedef long long jlong;
typedef signed char jbyte;

#endif
