/**
 * The self-test of the native libraries on a user's machine: {@link
 * com.tovarek.natives.SelfTest}, the jar's main class.
 */
package com.tovarek.natives;
