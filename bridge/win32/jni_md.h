// The platform part of jni.h for the Windows targets, x64 and x86 (int and long are 32 bits on
// both; on x86 JNICALL is __stdcall, the calling convention of the 32-bit VM).
#ifndef TOVAREK_WIN32_JNI_MD_H
#define TOVAREK_WIN32_JNI_MD_H

#define JNIEXPORT __declspec(dllexport)
#define JNIIMPORT __declspec(dllimport)
#define JNICALL __stdcall

typedef int jint;
typedef long long jlong;
typedef signed char jbyte;

#endif
