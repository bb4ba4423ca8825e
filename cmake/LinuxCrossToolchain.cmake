# What the Linux cross toolchain files share: Debian's cross compilers for NATIVES_LINUX_TRIPLET,
# with the target's libraries (libssl-dev, GoogleTest, Google Benchmark of that architecture)
# installed beside the build machine's own through multiarch, in /usr/lib/TRIPLET. Programs
# such as javac and the JNI headers come from the build machine's JDK: jni.h is the same on
# every Linux processor. NATIVES_DEBIAN_ARCH names the architecture as dpkg does.
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${NATIVES_LINUX_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${NATIVES_LINUX_TRIPLET}-g++)
# find_library and find_package look in /usr/lib/TRIPLET (and not in the build machine's).
set(CMAKE_LIBRARY_ARCHITECTURE ${NATIVES_LINUX_TRIPLET})
# GNUInstallDirs gives a cross build plain "lib"; Debian's JVM of the target looks in
# /usr/lib/TRIPLET/jni.
set(CMAKE_INSTALL_LIBDIR lib/${NATIVES_LINUX_TRIPLET} CACHE PATH "Object code libraries")
# The target's JVM, which the JVM tests and the self-test run on (under
# CMAKE_CROSSCOMPILING_EMULATOR): Debian's openjdk-17-jre-headless of the architecture.
set(NATIVES_TARGET_JAVA /usr/lib/jvm/java-17-openjdk-${NATIVES_DEBIAN_ARCH}/bin/java
  CACHE FILEPATH "The Java VM of the target processor")
